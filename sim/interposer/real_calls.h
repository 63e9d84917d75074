/*
 * The C library's own functions behind the interposer's hooks, found with
 * dlsym(RTLD_NEXT) on first use. Resolution is lazy because a hook can be
 * called before any constructor of this library has run, and lock-free (an
 * atomic slot per function) so that resolving never takes a lock a hook
 * might already hold. In a sanitized program RTLD_NEXT finds the
 * sanitizer's interceptor, which then calls the C library.
 */
#ifndef RUKSIM_REAL_CALLS_H
#define RUKSIM_REAL_CALLS_H

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/types.h>

template <typename F>
F real_resolve(std::atomic<void *> &slot, const char *name)
{
	void *p = slot.load(std::memory_order_acquire);
	if (!p) {
		p = ::dlsym(RTLD_NEXT, name);
		slot.store(p, std::memory_order_release);
	}
	return reinterpret_cast<F>(p);
}

// REAL(F, name) is the next definition of `name`, of function type F, or
// null when the C library lacks it.
#define REAL(F, name)                                            \
	([]() -> F {                                             \
		static std::atomic<void *> slot{nullptr};        \
		return real_resolve<F>(slot, #name);             \
	}())

// Calls the next definition of NAME (function type F) with the arguments,
// or fails with ENOSYS when the C library has none.
#define PASS(F, name, ...)                      \
	do {                                    \
		F next_ = REAL(F, name);        \
		if (!next_) {                   \
			errno = ENOSYS;         \
			return -1;              \
		}                               \
		return next_(__VA_ARGS__);      \
	} while (0)

// What the device code needs of the C library, bypassing the hooks.
int real_open(const char *path, int flags, mode_t mode);
int real_close(int fd);
int real_flock(int fd, int op);
void *real_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off);

#endif
