/*
 * The command-line sinks, the library's only use of the standard streams:
 * messages through stdio exactly as the tools printed them before (stdout
 * buffered, stderr not), the progress line straight to a terminal stderr,
 * and questions shown on stdout and answered by a line of stdin.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include "ruk_log.h"

namespace {

/* A terminal that cannot take the line loses it: the write goes on regardless. */
void put(int fd, const char *text, size_t len)
{
	while (len != 0) {
		ssize_t n = write(fd, text, len);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return;
		text += n;
		len -= static_cast<size_t>(n);
	}
}

}  // namespace

namespace ruk_internal {

void default_log(void *, int stream, const char *text)
{
	switch (stream) {
	case RUK_LOG_OUT:
		fputs(text, stdout);
		break;
	case RUK_LOG_ERR:
		fputs(text, stderr);
		break;
	case RUK_LOG_PROGRESS:
		if (isatty(STDERR_FILENO))
			put(STDERR_FILENO, text, strlen(text));
		break;
	default:
		break;
	}
}

long default_ask(void *, const char *question, char *answer, size_t size)
{
	if (*question) {
		fputs(question, stdout);
		fflush(stdout);
	}
	long len = 0;
	int c = EOF;
	while ((c = getc(stdin)) != EOF && c != '\n') {
		if (static_cast<size_t>(len) + 1 < size)
			answer[len] = static_cast<char>(c);
		len++;
	}
	if (size > 0)
		answer[static_cast<size_t>(len) + 1 < size ? len : size - 1] = '\0';
	return c == EOF && len == 0 ? -1 : len;
}

}  // namespace ruk_internal
