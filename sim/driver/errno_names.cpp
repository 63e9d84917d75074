/*
 * The errno names a driver plausibly returns, in one fixed table. Aliases
 * (EWOULDBLOCK, ENOTSUP) come after the name they share a value with, so
 * printing finds the usual name first.
 */
#include "driver/errno_names.h"

#include <cerrno>

#include "base/value_text.h"

namespace {

struct errno_row {
	const char *name;
	int value;
};

constexpr errno_row errno_table[] = {
	{"EPERM", EPERM},
	{"ENOENT", ENOENT},
	{"ESRCH", ESRCH},
	{"EINTR", EINTR},
	{"EIO", EIO},
	{"ENXIO", ENXIO},
	{"E2BIG", E2BIG},
	{"EBADF", EBADF},
	{"EAGAIN", EAGAIN},
	{"EWOULDBLOCK", EWOULDBLOCK},
	{"ENOMEM", ENOMEM},
	{"EACCES", EACCES},
	{"EFAULT", EFAULT},
	{"EBUSY", EBUSY},
	{"EEXIST", EEXIST},
	{"ENODEV", ENODEV},
	{"EINVAL", EINVAL},
	{"ENFILE", ENFILE},
	{"EMFILE", EMFILE},
	{"ENOTTY", ENOTTY},
	{"EFBIG", EFBIG},
	{"ENOSPC", ENOSPC},
	{"EROFS", EROFS},
	{"EPIPE", EPIPE},
	{"ERANGE", ERANGE},
	{"EDEADLK", EDEADLK},
	{"ENOSYS", ENOSYS},
	{"ENODATA", ENODATA},
	{"ETIME", ETIME},
	{"EPROTO", EPROTO},
	{"EBADMSG", EBADMSG},
	{"EOVERFLOW", EOVERFLOW},
	{"EOPNOTSUPP", EOPNOTSUPP},
	{"ENOTSUP", ENOTSUP},
	{"ETIMEDOUT", ETIMEDOUT},
	{"EALREADY", EALREADY},
	{"EINPROGRESS", EINPROGRESS},
	{"ECANCELED", ECANCELED},
	{"ENOMEDIUM", ENOMEDIUM},
	{"EREMOTEIO", EREMOTEIO},
	{"EHWPOISON", EHWPOISON},
};

}  // namespace

std::string errno_name(int err)
{
	for (const errno_row &r : errno_table)
		if (r.value == err)
			return r.name;
	return std::to_string(err);
}

int errno_parse(std::string_view text)
{
	for (const errno_row &r : errno_table)
		if (text == r.name)
			return r.value;
	u64_t v;
	if (parse_u64(text, v) && v >= 1 && v <= 4095)
		return static_cast<int>(v);
	return 0;
}
