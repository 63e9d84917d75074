/*
 * The C library's functions the node sessions and the flash trap call
 * (see real_calls.h).
 */
#include "interposer/real_calls.h"

#include <sys/file.h>
#include <sys/mman.h>

using open_fn = int (*)(const char *, int, ...);
using close_fn = int (*)(int);
using flock_fn = int (*)(int, int);

int real_open(const char *path, int flags, mode_t mode)
{
	PASS(open_fn, open, path, flags, mode);
}

int real_close(int fd)
{
	PASS(close_fn, close, fd);
}

int real_flock(int fd, int op)
{
	PASS(flock_fn, flock, fd, op);
}

void *real_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off)
{
	using F = void *(*)(void *, size_t, int, int, int, off_t);
	F next = REAL(F, mmap);
	if (!next) {
		errno = ENOSYS;
		return MAP_FAILED;
	}
	return next(addr, len, prot, flags, fd, off);
}
