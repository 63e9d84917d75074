/*
 * Where the library's messages go in ruk: standard error, so that standard
 * output carries only the command's own text or document. The progress
 * line keeps the library's default (drawn on a terminal only). Questions
 * get the end of input unless a command answers them itself (update).
 */
#include <unistd.h>

#include "ruk.h"
#include "ruklib.h"
#include "write_all.h"

namespace {

void to_stderr(void *, int stream, const char *text)
{
	if (stream == RUK_LOG_OUT || stream == RUK_LOG_ERR) {
		write_all(STDERR_FILENO, text);
		return;
	}
	if (isatty(STDERR_FILENO))
		write_all(STDERR_FILENO, text);
}

long no_operator(void *, const char *, char *, size_t)
{
	return -1;
}

}  // namespace

void route_library_messages()
{
	ruk_set_log_fn(to_stderr, nullptr);
	ruk_set_ask_fn(no_operator, nullptr);
}
