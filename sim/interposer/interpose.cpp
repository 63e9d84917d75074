/*
 * LD_PRELOAD hooks that make the card nodes named in RUKSIM_CARDS behave as
 * the card's character device for a dynamically linked program. Every entry
 * glibc may route open, stat, ioctl, mmap, flock and close through is
 * hooked, the fortified and the old versioned stat entries included. A hook
 * claims only a configured node path, the sysfs entry of its device
 * number, or a descriptor opened on one (node_session.cpp does the work); everything else goes to the next
 * definition unchanged, errno included. Node paths are matched as exact strings, like the driver's
 * device names.
 */
#undef _FORTIFY_SOURCE  // the fortified wrappers would clash with these definitions

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "interposer/flash_trap.h"
#include "interposer/node_session.h"
#include "interposer/real_calls.h"

#define HOOK extern "C" __attribute__((visibility("default")))

#include "interposer/glibc_entries.h"

// Function types of the hooked entries, for finding the next definition.
using open_fn = int (*)(const char *, int, ...);
using openat_fn = int (*)(int, const char *, int, ...);
using open2_fn = int (*)(const char *, int);
using openat2_fn = int (*)(int, const char *, int);
using close_fn = int (*)(int);
using flock_fn = int (*)(int, int);
using ioctl_fn = int (*)(int, unsigned long, ...);
using munmap_fn = int (*)(void *, size_t);
using stat_fn = int (*)(const char *, struct stat *);
using stat64_fn = int (*)(const char *, struct stat64 *);
using fstat_fn = int (*)(int, struct stat *);
using fstat64_fn = int (*)(int, struct stat64 *);
using fstatat_fn = int (*)(int, const char *, struct stat *, int);
using fstatat64_fn = int (*)(int, const char *, struct stat64 *, int);
using xstat_fn = int (*)(int, const char *, struct stat *);
using xstat64_fn = int (*)(int, const char *, struct stat64 *);
using fxstat_fn = int (*)(int, int, struct stat *);
using fxstat64_fn = int (*)(int, int, struct stat64 *);
using fxstatat_fn = int (*)(int, int, const char *, struct stat *, int);
using fxstatat64_fn = int (*)(int, int, const char *, struct stat64 *, int);
using statx_fn = int (*)(int, const char *, int, unsigned int, struct statx *);

namespace {

// open's third argument exists only when a file may be created.
bool takes_mode(int flags)
{
	return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

mode_t mode_arg(int flags, va_list ap)
{
	return takes_mode(flags) ? va_arg(ap, mode_t) : 0;
}

// A node path: absolute, or relative to the working directory as given.
bool node_path(int dirfd, const char *path, u32_t *index)
{
	return (dirfd == AT_FDCWD || (path && path[0] == '/')) && dev_is_node(path, index);
}

bool empty_path(const char *path)
{
	return path && path[0] == '\0';
}

// A stat on DIRFD+PATH that names a card: the node itself, or a card
// descriptor with an empty path and AT_EMPTY_PATH.
bool card_target(int dirfd, const char *path, int flags, u32_t *index)
{
	if (empty_path(path) && (flags & AT_EMPTY_PATH))
		return dev_is_card_fd(dirfd, index);
	return node_path(dirfd, path, index);
}

// The next definition with the arguments, or ENOSYS without one.
template <typename F, typename... A>
int call_next(F next, A... args)
{
	if (!next) {
		errno = ENOSYS;
		return -1;
	}
	return next(args...);
}

// Where a stat entry names its target: a path, a descriptor, or a
// directory descriptor with a path and flags.
struct path_target {
	const char *path;
	bool card(u32_t *index) const { return node_path(AT_FDCWD, path, index); }
};
struct fd_target {
	int fd;
	bool card(u32_t *index) const { return dev_is_card_fd(fd, index); }
};
struct at_target {
	int dirfd;
	const char *path;
	int flags;
	bool card(u32_t *index) const { return card_target(dirfd, path, flags, index); }
};

template <typename T, typename S, typename F, typename... A>
int stat_hook(T target, S *buf, F next, A... args)
{
	u32_t index;
	if (target.card(&index)) {
		dev_fill_stat(buf, index);
		return 0;
	}
	return call_next(next, args...);
}

int open_node(const char *path, int flags)
{
	int saved = errno;
	int fd = dev_open(path, flags);
	if (fd >= 0)
		errno = saved;
	return fd;
}

// The open family: a node path (DIRFD+PATH) opens the card, the sysfs
// entry of a node's device number reads as the kernel's, anything else
// goes to the next definition.
template <typename F, typename... A>
int open_hook(int dirfd, const char *path, int flags, F next, A... args)
{
	if (node_path(dirfd, path, nullptr))
		return open_node(path, flags);
	u32_t index = 0;
	if (path && path[0] == '/' && dev_is_uevent(path, &index)) {
		int saved = errno;
		int fd = dev_open_uevent(index, flags);
		if (fd >= 0)
			errno = saved;
		return fd;
	}
	return call_next(next, args...);
}

}  // namespace

HOOK int open(const char *path, int flags, ...)
{
	va_list ap;
	va_start(ap, flags);
	mode_t mode = mode_arg(flags, ap);
	va_end(ap);
	return open_hook(AT_FDCWD, path, flags, REAL(open_fn, open), path, flags, mode);
}

HOOK int open64(const char *path, int flags, ...)
{
	va_list ap;
	va_start(ap, flags);
	mode_t mode = mode_arg(flags, ap);
	va_end(ap);
	return open_hook(AT_FDCWD, path, flags, REAL(open_fn, open64), path, flags, mode);
}

HOOK int openat(int dirfd, const char *path, int flags, ...)
{
	va_list ap;
	va_start(ap, flags);
	mode_t mode = mode_arg(flags, ap);
	va_end(ap);
	return open_hook(dirfd, path, flags, REAL(openat_fn, openat), dirfd, path, flags, mode);
}

HOOK int openat64(int dirfd, const char *path, int flags, ...)
{
	va_list ap;
	va_start(ap, flags);
	mode_t mode = mode_arg(flags, ap);
	va_end(ap);
	return open_hook(dirfd, path, flags, REAL(openat_fn, openat64), dirfd, path, flags, mode);
}

HOOK int __open_2(const char *path, int flags)
{
	return open_hook(AT_FDCWD, path, flags, REAL(open2_fn, __open_2), path, flags);
}

HOOK int __open64_2(const char *path, int flags)
{
	return open_hook(AT_FDCWD, path, flags, REAL(open2_fn, __open64_2), path, flags);
}

HOOK int __openat_2(int dirfd, const char *path, int flags)
{
	return open_hook(dirfd, path, flags, REAL(openat2_fn, __openat_2), dirfd, path, flags);
}

HOOK int __openat64_2(int dirfd, const char *path, int flags)
{
	return open_hook(dirfd, path, flags, REAL(openat2_fn, __openat64_2), dirfd, path, flags);
}

HOOK int close(int fd)
{
	dev_forget(fd);
	PASS(close_fn, close, fd);
}

HOOK int flock(int fd, int op) noexcept
{
	if (dev_is_card_fd(fd, nullptr))
		return dev_flock(fd, op);
	PASS(flock_fn, flock, fd, op);
}

HOOK int ioctl(int fd, unsigned long request, ...) noexcept
{
	va_list ap;
	va_start(ap, request);
	unsigned long arg = va_arg(ap, unsigned long);
	va_end(ap);
	if (dev_is_card_fd(fd, nullptr)) {
		int saved = errno;
		int rc = dev_ioctl(fd, request, arg);
		if (rc == 0)
			errno = saved;
		return rc;
	}
	PASS(ioctl_fn, ioctl, fd, request, arg);
}

namespace {

template <typename F>
void *mmap_hook(F next, void *addr, size_t len, int prot, int flags, int fd, off_t off)
{
	if (flags & MAP_FIXED)
		flash_range_released(addr, len);  // a window mapped over is gone
	if (dev_is_card_fd(fd, nullptr)) {
		int saved = errno;
		void *p = dev_mmap(addr, len, prot, flags, fd, off);
		if (p != MAP_FAILED)
			errno = saved;
		return p;
	}
	if (!next) {
		errno = ENOSYS;
		return MAP_FAILED;
	}
	return next(addr, len, prot, flags, fd, off);
}

}  // namespace

HOOK void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off) noexcept
{
	using F = void *(*)(void *, size_t, int, int, int, off_t);
	return mmap_hook(REAL(F, mmap), addr, len, prot, flags, fd, off);
}

HOOK void *mmap64(void *addr, size_t len, int prot, int flags, int fd, off64_t off) noexcept
{
	using F = void *(*)(void *, size_t, int, int, int, off64_t);
	return mmap_hook(REAL(F, mmap64), addr, len, prot, flags, fd, off);
}

HOOK int munmap(void *addr, size_t len) noexcept
{
	flash_range_released(addr, len);
	dev_unmapped(addr);
	PASS(munmap_fn, munmap, addr, len);
}

// The stat family: each entry answers a card itself, found by where the
// entry names its target, and passes everything else on.

HOOK int stat(const char *path, struct stat *buf) noexcept
{
	return stat_hook(path_target{path}, buf, REAL(stat_fn, stat), path, buf);
}

HOOK int stat64(const char *path, struct stat64 *buf) noexcept
{
	return stat_hook(path_target{path}, buf, REAL(stat64_fn, stat64), path, buf);
}

HOOK int lstat(const char *path, struct stat *buf) noexcept
{
	return stat_hook(path_target{path}, buf, REAL(stat_fn, lstat), path, buf);
}

HOOK int lstat64(const char *path, struct stat64 *buf) noexcept
{
	return stat_hook(path_target{path}, buf, REAL(stat64_fn, lstat64), path, buf);
}

HOOK int fstat(int fd, struct stat *buf) noexcept
{
	return stat_hook(fd_target{fd}, buf, REAL(fstat_fn, fstat), fd, buf);
}

HOOK int fstat64(int fd, struct stat64 *buf) noexcept
{
	return stat_hook(fd_target{fd}, buf, REAL(fstat64_fn, fstat64), fd, buf);
}

HOOK int fstatat(int dirfd, const char *path, struct stat *buf, int flags) noexcept
{
	return stat_hook(at_target{dirfd, path, flags}, buf,
			 REAL(fstatat_fn, fstatat), dirfd, path, buf, flags);
}

HOOK int fstatat64(int dirfd, const char *path, struct stat64 *buf, int flags) noexcept
{
	return stat_hook(at_target{dirfd, path, flags}, buf,
			 REAL(fstatat64_fn, fstatat64), dirfd, path, buf, flags);
}

HOOK int __xstat(int ver, const char *path, struct stat *buf)
{
	return stat_hook(path_target{path}, buf, REAL(xstat_fn, __xstat), ver, path, buf);
}

HOOK int __xstat64(int ver, const char *path, struct stat64 *buf)
{
	return stat_hook(path_target{path}, buf, REAL(xstat64_fn, __xstat64), ver, path, buf);
}

HOOK int __lxstat(int ver, const char *path, struct stat *buf)
{
	return stat_hook(path_target{path}, buf, REAL(xstat_fn, __lxstat), ver, path, buf);
}

HOOK int __lxstat64(int ver, const char *path, struct stat64 *buf)
{
	return stat_hook(path_target{path}, buf, REAL(xstat64_fn, __lxstat64), ver, path, buf);
}

HOOK int __fxstat(int ver, int fd, struct stat *buf)
{
	return stat_hook(fd_target{fd}, buf, REAL(fxstat_fn, __fxstat), ver, fd, buf);
}

HOOK int __fxstat64(int ver, int fd, struct stat64 *buf)
{
	return stat_hook(fd_target{fd}, buf, REAL(fxstat64_fn, __fxstat64), ver, fd, buf);
}

HOOK int __fxstatat(int ver, int dirfd, const char *path, struct stat *buf, int flags)
{
	return stat_hook(at_target{dirfd, path, flags}, buf,
			 REAL(fxstatat_fn, __fxstatat), ver, dirfd, path, buf, flags);
}

HOOK int __fxstatat64(int ver, int dirfd, const char *path, struct stat64 *buf, int flags)
{
	return stat_hook(at_target{dirfd, path, flags}, buf,
			 REAL(fxstatat64_fn, __fxstatat64), ver, dirfd, path, buf, flags);
}

HOOK int statx(int dirfd, const char *path, int flags, unsigned int mask,
	       struct statx *buf) noexcept
{
	u32_t index;
	if (card_target(dirfd, path, flags, &index)) {
		std::memset(buf, 0, sizeof *buf);
		buf->stx_mask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID |
				STATX_INO;
		buf->stx_mode = static_cast<u16_t>(dev_mode());
		buf->stx_nlink = 1;
		buf->stx_uid = ::getuid();
		buf->stx_gid = ::getgid();
		buf->stx_ino = dev_ino(index);
		buf->stx_blksize = 4096;
		buf->stx_rdev_major = major(dev_rdev(index));
		buf->stx_rdev_minor = minor(dev_rdev(index));
		return 0;
	}
	PASS(statx_fn, statx, dirfd, path, flags,
	     mask, buf);
}
