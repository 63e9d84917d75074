/*
 * Opening the card's node named on the command line, for every program
 * that takes one (rukctl, ruknvrst, rukdiag, iospeed): the library judges
 * the path (ruk_open_card), and a path that is no card is refused in the
 * same words by all of them before anything is sent or mapped. rukctl and
 * ruknvrst report every failure in their words (open_dev_file); rukdiag
 * and iospeed keep their own words for a path that cannot be opened at
 * all. Header-only, like cmd_dispatch.h.
 */
#ifndef CARD_NODE_H
#define CARD_NODE_H

#include <stdio.h>
#include "ruklib.h"

inline void not_char_device(const char *devfile)
{
	fprintf(stderr, "File %s is not a character device\n", devfile);
}

/*
 * Reports a path that exists but is no card (result from ruk_open_card);
 * false, with nothing written, for any other result.
 */
inline bool card_node_refused(const char *devfile, int result)
{
	if (result == RUK_NODE_NOT_CHR) {
		not_char_device(devfile);
		return true;
	}
	if (result == RUK_NODE_NOT_CARD) {
		fprintf(stderr, "File %s is not a Ruk card\n", devfile);
		return true;
	}
	return false;
}

/* Opens the card's node read/write; 0, or -1 with the reason on standard error. */
inline int open_dev_file(const char *devfile, int *devfd)
{
	int result = RUK_NODE_CARD;
	if (ruk_open_card(devfile, devfd, &result) == 0)
		return 0;
	if (card_node_refused(devfile, result))
		return -1;
	if (result == RUK_NODE_NO_OPEN) {
		fprintf(stderr, "Failed to open device: %s\n", devfile);
		perror("open");
	} else {
		fprintf(stderr, "Cannot stat file %s\n", devfile);
		perror(result == RUK_NODE_NO_FSTAT ? "fstat" : "stat");
	}
	return -1;
}

#endif /* CARD_NODE_H */
