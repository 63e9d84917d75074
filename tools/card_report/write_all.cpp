/*
 * Repeats write from the first unwritten byte until the text ends.
 */
#include <errno.h>
#include <unistd.h>

#include "write_all.h"

bool write_all(int fd, std::string_view text)
{
	size_t done = 0;
	while (done < text.size()) {
		ssize_t n = write(fd, text.data() + done, text.size() - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			// A zero return sets no errno, so EIO stands in.
			if (n == 0)
				errno = EIO;
			return false;
		}
		done += static_cast<size_t>(n);
	}
	return true;
}
