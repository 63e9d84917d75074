/*
 * errno guards: the failing call's errno survives the messages that report
 * it and the releases a function's guards make on the way out.
 */
#ifndef RUK_ERRNO_GUARD_H
#define RUK_ERRNO_GUARD_H

#include <errno.h>

namespace ruk_internal {

/*
 * errno as a failed call left it, put back when the messages that report
 * the failure are done, so the caller still reads the call's own.
 */
struct errno_kept {
	int err = errno;

	errno_kept() = default;
	errno_kept(const errno_kept &) = delete;
	errno_kept &operator=(const errno_kept &) = delete;
	~errno_kept() { errno = err; }
};

/*
 * errno of the failure kept (keep()) for the function's return, past the
 * releases its guards make on the way out; declare it before the guards.
 */
struct errno_at_return {
	int err = 0;
	bool kept = false;

	errno_at_return() = default;
	errno_at_return(const errno_at_return &) = delete;
	errno_at_return &operator=(const errno_at_return &) = delete;
	~errno_at_return()
	{
		if (kept)
			errno = err;
	}
	void keep()
	{
		err = errno;
		kept = true;
	}
};

}  // namespace ruk_internal

#endif /* RUK_ERRNO_GUARD_H */
