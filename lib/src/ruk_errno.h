/*
 * How every public call fails: the negated errno, with errno left set to
 * the same value, so that a caller may test the result or print with
 * perror() alike. Internal steps keep their -1 with errno; these turn that
 * into the public result where it leaves the library.
 */
#ifndef RUK_ERRNO_H
#define RUK_ERRNO_H

#include <errno.h>

namespace ruk_internal {

/* A failure of the given reason. */
inline int fail_with(int err)
{
	errno = err;
	return -err;
}

/* A failure whose call left its reason in errno; EIO when it left none. */
inline int fail_errno()
{
	return fail_with(errno > 0 ? errno : EIO);
}

/*
 * An internal step's result as the public one: -1 takes errno's reason,
 * another negative value is already a negated errno; 0 and the documented
 * positive results pass unchanged.
 */
inline int public_result(int ret)
{
	if (ret == -1)
		return fail_errno();
	return ret < 0 ? fail_with(-ret) : ret;
}

/*
 * The same for a step whose failures need not set errno (a refused image
 * or package, an operator who says no): errno is cleared before the step,
 * and a failure that left it clear gives unnamed.
 */
inline int public_result_or(int ret, int unnamed)
{
	if (ret == -1 && errno == 0)
		return fail_with(unnamed);
	return public_result(ret);
}

}  // namespace ruk_internal

#endif /* RUK_ERRNO_H */
