/*
 * Input files (images, packages, raw component files) are mapped read-only
 * and private for the length of one operation. Only regular files are
 * taken: a FIFO or a device would make the update wait for input without
 * end, or map something that is not a file's bytes. The open does not wait
 * for a FIFO's writer, so such a file is refused at once.
 *
 * The caller gets a copy of the bytes, taken once, not the file's mapping:
 * a private mapping may still show later writes to the file in pages it
 * has not copied, so a file rewritten in place during an update could show
 * the checks one content and the card another.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include "ruklib.h"
#include "ruk_errno.h"
#include "ruk_errno_guard.h"
#include "ruk_log.h"

using ruk_internal::fail_errno;
using ruk_internal::fail_with;
using ruk_internal::errno_kept;
using ruk_internal::log_err;
using ruk_internal::log_errno;
using ruk_internal::log_out;

int ruk_map_file(const char *file, int *filefd, void **map, int *size)
{
	int fd = open(file, O_RDONLY | O_NONBLOCK);
	if (fd < 0) {
		{
			errno_kept kept;
			log_err("can't open input file %s, %d\n", file, fd);
			log_errno("can't open input file");
		}
		return fail_errno();
	}
	struct stat st;
	if (fstat(fd, &st) != 0) {
		{
			errno_kept kept;
			log_errno("fstat error");
			close(fd);
		}
		return fail_errno();
	}
	if (!S_ISREG(st.st_mode)) {
		log_err("%s is not a regular file\n", file);
		close(fd);
		return fail_with(EINVAL);
	}
	*size = static_cast<int>(st.st_size);
	/* Sizes travel as int; a larger file cannot be taken whole. */
	void *m = MAP_FAILED;
	if (st.st_size > INT_MAX)
		errno = EFBIG;
	else
		m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
	if (m == MAP_FAILED) {
		{
			errno_kept kept;
			log_err("Failed to mmap file %s\n", file);
			log_errno("mmap");
			close(fd);
		}
		return fail_errno();
	}
	size_t len = static_cast<size_t>(st.st_size);
	void *copy = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (copy != MAP_FAILED) {
		memcpy(copy, m, len);
		mprotect(copy, len, PROT_READ);
	}
	if (copy == MAP_FAILED) {
		{
			errno_kept kept;
			munmap(m, len);
			log_err("Failed to mmap file %s\n", file);
			log_errno("mmap");
			close(fd);
		}
		return fail_errno();
	}
	munmap(m, len);
	*filefd = fd;
	*map = copy;
	return 0;
}

int ruk_unmap_file(int filefd, void *map, int size)
{
	int ret = munmap(map, static_cast<size_t>(size)) != 0 ? fail_errno() : 0;
	if (close(filefd) != 0 && ret == 0)
		ret = fail_errno();
	return ret;
}
