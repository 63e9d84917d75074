/*
 * The card's character device as a program sees it through the hooks:
 * which paths are card nodes (RUKSIM_CARDS, read at every call), the
 * descriptors opened on them (sessions) with their mapped windows and card
 * locks, and what stat, open, ioctl and mmap answer for them.
 * Functions return like the system calls they stand for: -1 or MAP_FAILED
 * with errno set on failure.
 */
#ifndef RUKSIM_DEVICE_H
#define RUKSIM_DEVICE_H

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "tv_types.h"

// True when PATH is a configured node; its place in RUKSIM_CARDS in *index.
bool dev_is_node(const char *path, u32_t *index);
// True when FD was opened on a node; its node's index in *index.
bool dev_is_card_fd(int fd, u32_t *index);

// Opens the node at PATH (which dev_is_node accepted).
int dev_open(const char *path, int flags);

// The sysfs entry of a node's device number, /sys/dev/char/MAJOR:MINOR/uevent,
// which a program reads to tell a card from other character devices: true
// when PATH is that of a configured node (its index in *index), and a
// descriptor reading the entry as the kernel writes it, with DEVNAME the
// kernel name a card's driver gives (tvrukN, N the index).
bool dev_is_uevent(const char *path, u32_t *index);
int dev_open_uevent(u32_t index, int flags);
// Forgets FD's session before the caller really closes it.
void dev_forget(int fd);
int dev_ioctl(int fd, unsigned long code, unsigned long arg);
// flock() on a card descriptor: a lock on the card (see node_session.cpp).
int dev_flock(int fd, int op);
void *dev_mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off);
// Forgets a window mapped at ADDR before the caller really unmaps it.
void dev_unmapped(void *addr);

// The answer of stat for a node: a character device.
mode_t dev_mode();
dev_t dev_rdev(u32_t index);
ino_t dev_ino(u32_t index);

template <typename S>
void dev_fill_stat(S *st, u32_t index)
{
	*st = S{};
	st->st_mode = dev_mode();
	st->st_rdev = dev_rdev(index);
	st->st_nlink = 1;
	st->st_blksize = 4096;
	st->st_ino = dev_ino(index);
	st->st_uid = ::getuid();
	st->st_gid = ::getgid();
}

#endif
