/*
 * The library's messages and questions, through the caller's sinks
 * (ruk_set_log_fn, ruk_set_ask_fn). Nothing else in the library may print
 * or read: the defaults in ruk_log_default.cpp are the only stdio users.
 */
#ifndef RUK_LOG_H
#define RUK_LOG_H

#include <stddef.h>
#include "ruklib.h"

namespace ruk_internal {

/* printf-like, to standard output or standard error through the log sink. */
void log_out(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void log_err(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* As perror(what): "what: reason\n" to standard error; errno is kept. */
void log_errno(const char *what);
/* One piece of the progress line (RUK_LOG_PROGRESS). */
void log_progress(const char *text);
/* The ask sink's answer to question (see ruk_ask_fn); errno is kept. */
long ask_line(const char *question, char *answer, size_t size);

/* The command-line sinks (ruk_log_default.cpp). */
void default_log(void *ctx, int stream, const char *text);
long default_ask(void *ctx, const char *question, char *answer, size_t size);

}  // namespace ruk_internal

#endif /* RUK_LOG_H */
