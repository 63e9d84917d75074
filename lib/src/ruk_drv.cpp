/*
 * The one place the library issues driver requests. The driver's result and
 * errno pass through unchanged: callers decide what a failure means.
 */
#include <sys/ioctl.h>
#include "ruklib.h"

int ruk_ioctl(int fd, unsigned long code, void *arg)
{
	return ioctl(fd, code, arg);
}

/* Requests whose third argument is a plain integer in place of a pointer. */
int ruk_ioctl_val(int fd, unsigned long code, unsigned long value)
{
	return ioctl(fd, code, value);
}
