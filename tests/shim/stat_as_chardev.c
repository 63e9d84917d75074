/*
 * Test shim, preloaded into rukctl: stat() of the path named by
 * SHIM_CHARDEV_PATH reports a character device while the file itself stays
 * what it is. This is what a program sees when the path is swapped between
 * its stat and its open. With SHIM_CHARDEV_AS naming a card's node, the
 * path stats exactly as that node does (through whatever answers stat
 * first, the emulated card's interposer included), device number and all.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

typedef int (*stat_fn)(const char *, struct stat *);

int stat(const char *path, struct stat *st)
{
	static stat_fn real_stat;
	if (!real_stat)
		real_stat = (stat_fn)dlsym(RTLD_NEXT, "stat");
	const char *target = getenv("SHIM_CHARDEV_PATH");
	if (!target || strcmp(path, target) != 0)
		return real_stat(path, st);
	const char *as = getenv("SHIM_CHARDEV_AS");
	if (as) {
		stat_fn first_stat = (stat_fn)dlsym(RTLD_DEFAULT, "stat");
		return first_stat(as, st);
	}
	int ret = real_stat(path, st);
	if (ret == 0)
		st->st_mode = (st->st_mode & ~S_IFMT) | S_IFCHR;
	return ret;
}
