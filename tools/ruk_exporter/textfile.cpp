/*
 * DIR/ruk.prom for a collector that reads a folder of such files: written
 * to a temporary file in DIR, synced and renamed over the old one, so a
 * reader sees the old file or the new one whole, never part of one. The
 * temporary name does not end in .prom, so the collector never reads it; on
 * any failure it is removed and the old file stays.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exporter.h"

namespace {

int fail(const std::string &what, int err)
{
	fprintf(stderr, "ruk_exporter: %s: %s\n", what.c_str(), strerror(err));
	return -1;
}

}  // namespace

int write_textfile(const std::string &dir, const std::string &text)
{
	std::string path = dir + "/ruk.prom";
	std::string tmp = dir + "/.ruk.prom.XXXXXX";
	int fd = mkstemp(tmp.data());
	if (fd < 0)
		return fail(path, errno);
	/* Readable by a collector running as another user, as with umask 022. */
	bool ok = fchmod(fd, 0644) == 0 && write_all(fd, text) && fsync(fd) == 0;
	int err = errno;
	if (close(fd) != 0 && ok) {
		ok = false;
		err = errno;
	}
	if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
		ok = false;
		err = errno;
	}
	if (!ok) {
		unlink(tmp.c_str());
		return fail(path, err);
	}
	/* The rename itself lasts once the folder is synced; the file is whole either way. */
	int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (dfd >= 0) {
		fsync(dfd);
		close(dfd);
	}
	return 0;
}
