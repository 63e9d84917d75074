/*
 * glibc entry points the headers no longer declare, or declare only when
 * fortifying: the open variants of _FORTIFY_SOURCE and the stat entries kept
 * for programs built against older headers. The interposer hooks them and
 * its tests call them.
 */
#ifndef GLIBC_ENTRIES_H
#define GLIBC_ENTRIES_H

#include <sys/stat.h>

extern "C" {
int __open_2(const char *path, int flags);
int __open64_2(const char *path, int flags);
int __openat_2(int dirfd, const char *path, int flags);
int __openat64_2(int dirfd, const char *path, int flags);
int __xstat(int ver, const char *path, struct stat *buf);
int __xstat64(int ver, const char *path, struct stat64 *buf);
int __lxstat(int ver, const char *path, struct stat *buf);
int __lxstat64(int ver, const char *path, struct stat64 *buf);
int __fxstat(int ver, int fd, struct stat *buf);
int __fxstat64(int ver, int fd, struct stat64 *buf);
int __fxstatat(int ver, int dirfd, const char *path, struct stat *buf, int flags);
int __fxstatat64(int ver, int dirfd, const char *path, struct stat64 *buf, int flags);
}

#endif /* GLIBC_ENTRIES_H */
