/*
 * The operator's words for a failed card operation, shared by every tool.
 * A failure is the negative errno a library call gave. Busy means another
 * program keeps the card (ETIME, from the library's lock or the driver's):
 * it gets the busy text alone. Anything else gets the command's own line
 * and the system's text for the failure, in the order the command has
 * always written them. Header-only, like cmd_dispatch.h.
 */
#ifndef REQ_FAILURE_H
#define REQ_FAILURE_H

#include <errno.h>
#include <stdio.h>
#include "ruklib.h"

/* A failed request's result as the tools print it: the driver's own -1. */
inline constexpr int DRIVER_FAILED = -1;

/*
 * A library result as the tools' texts and exit statuses show it: the
 * library gives a failure as the negated errno, while the tools have always
 * shown a refused request as the driver's -1 (and exited with 255).
 */
inline int shown_result(int ret)
{
	return ret < 0 ? DRIVER_FAILED : ret;
}

inline bool card_busy(int err)
{
	return err == -ETIME;
}

/* The busy text on standard error when err is busy; true when written. */
inline bool report_busy(int err)
{
	if (!card_busy(err))
		return false;
	fprintf(stderr, "%s\n", RUK_BUSY_TEXT);
	return true;
}

struct failure_words {
	const char *what;  /* the command's own line, or nullptr */
	const char *call;  /* names the system's text ("ioctl: ..."), or nullptr */
	bool what_first;   /* the command's line before the system's text */
	bool busy;         /* false: a busy card is not singled out */
};

/* Writes the words for err on standard error; gives the commands' -1. */
inline int report_failure(int err, const failure_words &w)
{
	if (w.busy && report_busy(err))
		return -1;
	if (w.what && w.what_first)
		fprintf(stderr, "%s\n", w.what);
	if (w.call && err < 0 && err != -EBADMSG) {  /* EBADMSG: the library said why */
		errno = -err;
		perror(w.call);
	}
	if (w.what && !w.what_first)
		fprintf(stderr, "%s\n", w.what);
	return -1;
}

/* The failure a call left in errno, for callers of the older -1 results. */
inline int errno_failure()
{
	return errno != 0 ? -errno : 0;
}

#endif /* REQ_FAILURE_H */
