/*
 * What the library says during one call, kept as well as passed on to
 * standard error, where a program's library messages go otherwise: a card
 * that cannot be planned or updated carries the library's own words (the
 * update's texts) in a JSON document.
 */
#ifndef RUK_CARD_REPORT_MESSAGE_CAPTURE_H
#define RUK_CARD_REPORT_MESSAGE_CAPTURE_H

#include <unistd.h>

#include <string>

#include "card_text.h"
#include "ruklib.h"
#include "write_all.h"

struct message_capture {
	std::string all;
	void (*route)();  /* sets the program's own sinks back */
	bool capturing = true;

	static void keep(void *ctx, int stream, const char *text)
	{
		if (stream == RUK_LOG_OUT || stream == RUK_LOG_ERR)
			static_cast<message_capture *>(ctx)->all += text;
	}
	explicit message_capture(void (*route_back)()) : route(route_back)
	{
		ruk_set_log_fn(keep, this);
	}
	message_capture(const message_capture &) = delete;
	message_capture &operator=(const message_capture &) = delete;
	~message_capture() { restore(); }
	void restore()
	{
		if (!capturing)
			return;
		route();
		capturing = false;
	}
	/* The messages as one line ("A; B"), after passing them on. */
	std::string text()
	{
		restore();
		write_all(STDERR_FILENO, all);
		return one_line(all);
	}
};

#endif /* RUK_CARD_REPORT_MESSAGE_CAPTURE_H */
