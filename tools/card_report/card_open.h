/*
 * A card's node open for one reading or one plan, closed when it goes out
 * of scope. The library opens only a path that is a card (ruk_open_card):
 * fd is -1 otherwise, and error() says why in the words of a read error.
 */
#ifndef RUK_CARD_REPORT_CARD_OPEN_H
#define RUK_CARD_REPORT_CARD_OPEN_H

#include <string.h>
#include <unistd.h>

#include <string>

#include "ruklib.h"

struct card_open {
	int fd = -1;
	int result = RUK_NODE_CARD;  /* the step that decided (RUK_NODE_*) */
	int err;

	explicit card_open(const std::string &node)
		: err(-ruk_open_card(node.c_str(), &fd, &result)) {}
	card_open(const card_open &) = delete;
	card_open &operator=(const card_open &) = delete;
	~card_open()
	{
		if (fd >= 0)
			close(fd);
	}

	/* A node that cannot be opened keeps its "open: <system text>". */
	std::string error() const
	{
		if (result == RUK_NODE_NOT_CHR)
			return "not a character device";
		if (result == RUK_NODE_NOT_CARD)
			return "not a Ruk card";
		return std::string(result == RUK_NODE_NO_FSTAT ? "fstat: " : "open: ") + strerror(err);
	}
};

#endif /* RUK_CARD_REPORT_CARD_OPEN_H */
