/*
 * The card's DRAM as memory.bin (see dram_data.h).
 */
#include "firmware/dram_data.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>

#include "base/file_util.h"
#include "firmware/usermem.h"

namespace {

bool all_zero(const u8_t *p, size_t n)
{
	return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0);
}

}  // namespace

bool dram_store(int fd, const u8_t *p, size_t n, off_t off)
{
	if (all_zero(p, n) &&
	    ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off, static_cast<off_t>(n)) == 0)
		return true;
	return pwrite_all(fd, p, n, off);
}

int dram_transfer(int fd, bool to_card, unsigned long user, u64_t len, u64_t off,
		  std::vector<u8_t> &buf)
{
	while (len > 0) {
		size_t n = static_cast<size_t>(std::min<u64_t>(len, buf.size()));
		if (to_card) {
			if (int rc = copy_from_user(buf.data(), user, n))
				return rc;
			if (!dram_store(fd, buf.data(), n, static_cast<off_t>(off)))
				return -EIO;
		} else {
			if (!pread_all(fd, buf.data(), n, static_cast<off_t>(off)))
				return -EIO;
			if (int rc = copy_to_user(user, buf.data(), n))
				return rc;
		}
		user += n;
		off += n;
		len -= n;
	}
	return 0;
}
