/*
 * A library call's result as the tools' texts and exit statuses show it:
 * the library gives a failure as the negated errno (errno set too), while
 * the tools have always shown a refused request as ioctl's own -1 and
 * exited with 255 for any failure. Header-only, like card_hold.h.
 */
#ifndef REQUEST_RESULT_H
#define REQUEST_RESULT_H

inline int shown_result(int ret)
{
	return ret < 0 ? -1 : ret;
}

#endif /* REQUEST_RESULT_H */
