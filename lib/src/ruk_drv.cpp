/*
 * The one place the library issues driver requests. A refused request gives
 * its errno negated (errno set too); callers decide what a failure means.
 */
#include <sys/ioctl.h>
#include "ruklib.h"
#include "ruk_errno.h"

int ruk_ioctl(int fd, unsigned long code, void *arg)
{
	int ret = ioctl(fd, code, arg);
	return ret < 0 ? ruk_internal::fail_errno() : ret;
}

/* Requests whose third argument is a plain integer in place of a pointer. */
int ruk_ioctl_val(int fd, unsigned long code, unsigned long value)
{
	int ret = ioctl(fd, code, value);
	return ret < 0 ? ruk_internal::fail_errno() : ret;
}
