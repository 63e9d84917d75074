/*
 * Where the library's messages go in the exporter: standard error, for
 * those written to standard output too (a flash read that came short), so
 * they never end up inside the metrics. Progress is for an operator at a
 * terminal, and there is no operator to answer a question: it gets the end
 * of input, as a closed standard input would give.
 */
#include <stdio.h>

#include "exporter.h"
#include "ruklib.h"

namespace {

void to_stderr(void *, int stream, const char *text)
{
	if (stream == RUK_LOG_OUT || stream == RUK_LOG_ERR)
		fputs(text, stderr);
}

long no_operator(void *, const char *question, char *, size_t)
{
	fputs(question, stderr);
	return -1;
}

}  // namespace

void route_library_messages()
{
	ruk_set_log_fn(to_stderr, nullptr);
	ruk_set_ask_fn(no_operator, nullptr);
}
