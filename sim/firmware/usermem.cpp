/*
 * Checked copies from and to the caller's memory (see usermem.h). Where the
 * kernel refuses process_vm_readv on the own process (ENOSYS, EPERM under a
 * strict seccomp profile) the copy falls back to memcpy, with only the null
 * pointer caught. The own pid is cached (and forgotten in a forked child):
 * getpid is a system call, and copies run several times per request.
 */
#include "firmware/usermem.h"

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

bool vm_unavailable(int err)
{
	return err == ENOSYS || err == EPERM;
}

pid_t cached_pid = 0;

void forget_pid()
{
	cached_pid = 0;
}

}  // namespace

pid_t self_pid()
{
	static const bool registered = [] {
		::pthread_atfork(nullptr, nullptr, forget_pid);
		return true;
	}();
	(void)registered;
	if (cached_pid == 0)
		cached_pid = ::getpid();
	return cached_pid;
}

int copy_from_user(void *dst, unsigned long src, size_t len)
{
	if (len == 0)
		return 0;
	if (src == 0)
		return -EFAULT;
	iovec local{dst, len};
	iovec remote{reinterpret_cast<void *>(src), len};
	int saved = errno;
	ssize_t n = ::process_vm_readv(self_pid(), &local, 1, &remote, 1, 0);
	int err = errno;
	errno = saved;
	if (n == static_cast<ssize_t>(len))
		return 0;
	if (n < 0 && vm_unavailable(err)) {
		std::memcpy(dst, reinterpret_cast<const void *>(src), len);
		return 0;
	}
	return -EFAULT;
}

int copy_to_user(unsigned long dst, const void *src, size_t len)
{
	if (len == 0)
		return 0;
	if (dst == 0)
		return -EFAULT;
	iovec local{const_cast<void *>(src), len};
	iovec remote{reinterpret_cast<void *>(dst), len};
	int saved = errno;
	ssize_t n = ::process_vm_writev(self_pid(), &local, 1, &remote, 1, 0);
	int err = errno;
	errno = saved;
	if (n == static_cast<ssize_t>(len))
		return 0;
	if (n < 0 && vm_unavailable(err)) {
		std::memcpy(reinterpret_cast<void *>(dst), src, len);
		return 0;
	}
	return -EFAULT;
}
