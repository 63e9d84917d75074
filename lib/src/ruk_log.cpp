/*
 * The sinks the library's messages and questions go through, and the
 * helpers that format into them. Each sink has its own re-entrant lock,
 * held while it runs, so that a sink changed from another thread is never
 * called after ruk_set_*_fn returns and messages never interleave.
 */
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <mutex>
#include <string>
#include "ruk_errno_guard.h"
#include "ruk_log.h"

using ruk_internal::errno_kept;

namespace {

std::recursive_mutex log_lock;
ruk_log_fn log_fn = ruk_internal::default_log;
void *log_ctx = nullptr;

std::recursive_mutex ask_lock;
ruk_ask_fn ask_fn = ruk_internal::default_ask;
void *ask_ctx = nullptr;

void emit(int stream, const char *text)
{
	std::lock_guard<std::recursive_mutex> hold(log_lock);
	log_fn(log_ctx, stream, text);
}

void emit_format(int stream, const char *fmt, va_list ap)
{
	errno_kept keep;  /* a message must not change errno */
	char small[512];
	va_list again;
	va_copy(again, ap);
	int n = vsnprintf(small, sizeof(small), fmt, ap);
	if (n < 0) {
		va_end(again);
		return;
	}
	if (static_cast<size_t>(n) < sizeof(small)) {
		va_end(again);
		emit(stream, small);
		return;
	}
	std::string big(static_cast<size_t>(n) + 1, '\0');
	vsnprintf(big.data(), big.size(), fmt, again);
	va_end(again);
	emit(stream, big.c_str());
}

}  // namespace

void ruk_set_log_fn(ruk_log_fn fn, void *ctx)
{
	std::lock_guard<std::recursive_mutex> hold(log_lock);
	log_fn = fn ? fn : ruk_internal::default_log;
	log_ctx = fn ? ctx : nullptr;
}

void ruk_set_ask_fn(ruk_ask_fn fn, void *ctx)
{
	std::lock_guard<std::recursive_mutex> hold(ask_lock);
	ask_fn = fn ? fn : ruk_internal::default_ask;
	ask_ctx = fn ? ctx : nullptr;
}

namespace ruk_internal {

void log_out(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	emit_format(RUK_LOG_OUT, fmt, ap);
	va_end(ap);
}

void log_err(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	emit_format(RUK_LOG_ERR, fmt, ap);
	va_end(ap);
}

void log_errno(const char *what)
{
	errno_kept keep;  /* a message must not change errno */
	char text[128];
	const char *reason = strerror_r(keep.err, text, sizeof(text));  /* threads log at once */
	if (what && *what)
		log_err("%s: %s\n", what, reason);
	else
		log_err("%s\n", reason);
}

void log_progress(const char *text)
{
	errno_kept keep;  /* a message must not change errno */
	emit(RUK_LOG_PROGRESS, text);
}

long ask_line(const char *question, char *answer, size_t size)
{
	errno_kept keep;  /* a message must not change errno */
	std::lock_guard<std::recursive_mutex> hold(ask_lock);
	return ask_fn(ask_ctx, question, answer, size);
}

}  // namespace ruk_internal
