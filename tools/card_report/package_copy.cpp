/*
 * The constructor tries the copy once, and fd and path change together only when every step has
 * succeeded; otherwise fd stays -1.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "package_copy.h"
#include "write_all.h"

package_snapshot::package_snapshot(const std::string &file) : path(file)
{
	// O_NONBLOCK keeps a FIFO without a writer from blocking the open; the file type test then
	// turns it away.
	int in = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	struct stat st;
	if (in < 0)
		return;
	if (fstat(in, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= INT_MAX)
		copy(in);
	close(in);
}

package_snapshot::~package_snapshot()
{
	if (fd >= 0)
		close(fd);
}

void package_snapshot::copy(int in)
{
	int out = memfd_create("ruk-package", MFD_CLOEXEC | MFD_ALLOW_SEALING);
	if (out < 0)
		return;
	char buf[65536];
	ssize_t n;
	bool ok = true;
	while (ok && (n = read(in, buf, sizeof(buf))) != 0) {
		if (n < 0) {
			ok = errno == EINTR;
			continue;
		}
		ok = write_all(out, std::string_view(buf, static_cast<size_t>(n)));
	}
	// Added after the last write, since F_SEAL_WRITE refuses later ones; F_SEAL_SEAL then fixes
	// the set.
	const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
	if (!ok || fcntl(out, F_ADD_SEALS, seals) != 0) {
		close(out);
		return;
	}
	fd = out;
	path = "/proc/self/fd/" + std::to_string(out);
}
