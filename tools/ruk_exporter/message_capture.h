/*
 * What the library says while one card is planned, kept as well as passed
 * on to standard error, where its messages go otherwise: a card that
 * cannot be planned carries the library's own words (the update's texts)
 * in the plan document.
 */
#ifndef RUK_EXPORTER_MESSAGE_CAPTURE_H
#define RUK_EXPORTER_MESSAGE_CAPTURE_H

#include <unistd.h>

#include <string>

#include "card_text.h"
#include "exporter.h"
#include "ruklib.h"
#include "write_all.h"

struct message_capture {
	std::string all;
	bool capturing = true;

	static void keep(void *ctx, int stream, const char *text)
	{
		if (stream == RUK_LOG_OUT || stream == RUK_LOG_ERR)
			static_cast<message_capture *>(ctx)->all += text;
	}
	message_capture() { ruk_set_log_fn(keep, this); }
	message_capture(const message_capture &) = delete;
	message_capture &operator=(const message_capture &) = delete;
	~message_capture() { restore(); }
	void restore()
	{
		if (!capturing)
			return;
		route_library_messages();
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

#endif /* RUK_EXPORTER_MESSAGE_CAPTURE_H */
