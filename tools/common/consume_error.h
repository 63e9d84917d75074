/*
 * A consume the card refused (the event read pointer or the thermal log's
 * clear), shared by rukctl's events and tlog and rukdiag's z. The report
 * was written out already and its entries stay unread, so the command
 * fails with this on standard error: the busy text for a busy card, else
 * the request's system text when there is one, then what failed.
 * Header-only, like card_hold.h.
 */
#ifndef CONSUME_ERROR_H
#define CONSUME_ERROR_H

#include <errno.h>
#include <stdio.h>

/* Call with errno as the consume left it (cleared before the consume). */
inline void report_consume_failure(const char *what)
{
	if (errno == ETIME) {
		fprintf(stderr, "Device is busy. Please try later\n");
		return;
	}
	if (errno != 0 && errno != EBADMSG)  /* EBADMSG: the library said why */
		perror("ioctl");
	fprintf(stderr, "%s\n", what);
}

#endif /* CONSUME_ERROR_H */
