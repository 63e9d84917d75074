/*
 * The one place the library issues driver requests. A refused request gives
 * its errno negated (errno set too); callers decide what a failure means.
 */
#include <errno.h>
#include <string.h>
#include <sys/ioctl.h>
#include "ruk_drv.h"
#include "ruklib.h"
#include "ruk_errno.h"

namespace ruk_internal {

int ruk_ioctl(int fd, unsigned long code, void *arg)
{
	int ret = ioctl(fd, code, arg);
	return ret < 0 ? fail_errno() : ret;
}

/* Requests whose third argument is a plain integer in place of a pointer. */
int ruk_ioctl_val(int fd, unsigned long code, unsigned long value)
{
	int ret = ioctl(fd, code, value);
	return ret < 0 ? fail_errno() : ret;
}

/* A failed request without an errno still fails, as an I/O error. */
static int checked(int ret)
{
	if (ret == 0)
		return 0;
	return fail_with(errno != 0 ? errno : EIO);
}

int request(int fd, unsigned long code, void *arg)
{
	errno = 0;
	return checked(ioctl(fd, code, arg));
}

int request_val(int fd, unsigned long code, unsigned long value)
{
	errno = 0;
	return checked(ioctl(fd, code, value));
}

/* The lock's own failure: ETIME for a card another program keeps. */
static int lock_failure()
{
	return fail_with(errno != 0 ? errno : ENOLCK);
}

int request_alone(int fd, unsigned long code, void *arg)
{
	errno = 0;
	if (ruk_lock_card(fd) != 0)
		return lock_failure();
	int ret = request(fd, code, arg);
	ruk_unlock_card(fd);
	if (ret < 0)
		errno = -ret;  /* the request's reason, not the release's */
	return ret;
}

int send_file_alone(int fd, unsigned long code, const void *data, size_t size)
{
	file_info_t info;
	memset(&info, 0, sizeof(info));
	info.file_buf = static_cast<u8_t *>(const_cast<void *>(data));
	info.file_size = static_cast<u32_t>(size);
	return request_alone(fd, code, &info);
}

int request_val_alone(int fd, unsigned long code, unsigned long value)
{
	errno = 0;
	if (ruk_lock_card(fd) != 0)
		return lock_failure();
	int ret = request_val(fd, code, value);
	ruk_unlock_card(fd);
	if (ret < 0)
		errno = -ret;  /* the request's reason, not the release's */
	return ret;
}

}  // namespace ruk_internal
