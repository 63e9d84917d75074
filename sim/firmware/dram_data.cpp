/*
 * The card's DRAM as memory.bin (see dram_data.h). Vectored calls take at
 * most batch_max buffers each, well under the kernel's IOV_MAX, from a
 * list on the stack; a short transfer (a bad address part way, the
 * kernel's cap on one call) goes on where it stopped, so the next call
 * reports the fault or the end of the file.
 */
#include "firmware/dram_data.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "base/file_util.h"
#include "firmware/usermem.h"

namespace {

constexpr size_t batch_max = 256;
static_assert(batch_max <= IOV_MAX);

bool all_zero(const u8_t *p, size_t n)
{
	return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0);
}

// A hole over [OFF, OFF + LEN): false when the file system will not punch
// one, and the zeros must be written instead.
bool punch(int fd, u64_t off, u64_t len)
{
	return ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(off),
			   static_cast<off_t>(len)) == 0;
}

int file_error(int err)
{
	return err == EFAULT ? -EFAULT : -EIO;
}

// preadv or pwritev as the system call itself: in a sanitized program the
// library's names are the sanitizer's, which would check the caller's
// buffers as its own. A card reads them when the request completes, which
// may be after the program freed one.
ssize_t vec_io(int fd, bool to_card, const iovec *v, int count, u64_t off)
{
	return ::syscall(to_card ? SYS_pwritev : SYS_preadv, fd, v, count,
			 static_cast<unsigned long>(off), 0ul);
}

// Moves all of V[0..COUNT) at OFF, consuming V as it goes.
int move_all(int fd, bool to_card, iovec *v, size_t count, u64_t off)
{
	size_t i = 0;
	while (i < count) {
		int n_vecs = static_cast<int>(count - i);
		ssize_t n = vec_io(fd, to_card, v + i, n_vecs, off);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return file_error(errno);
		if (n == 0)
			return -EIO;  // the card file is shorter than the card's memory
		off += static_cast<u64_t>(n);
		for (auto done = static_cast<size_t>(n); done > 0;) {
			if (done >= v[i].iov_len) {
				done -= v[i].iov_len;
				i++;
			} else {
				v[i].iov_base = static_cast<u8_t *>(v[i].iov_base) + done;
				v[i].iov_len -= done;
				done = 0;
			}
		}
	}
	return 0;
}

int read_to_host(int fd, const iovec *vecs, size_t count, u64_t len, u64_t off)
{
	iovec batch[batch_max];
	for (size_t k = 0; k < count && len > 0;) {
		size_t m = 0;
		u64_t bytes = 0;
		for (; k < count && m < batch_max && bytes < len; k++) {
			u64_t n = std::min<u64_t>(len - bytes, vecs[k].iov_len);
			if (n > 0)
				batch[m++] = {vecs[k].iov_base, static_cast<size_t>(n)};
			bytes += n;
		}
		if (int rc = move_all(fd, false, batch, m, off))
			return rc;
		off += bytes;
		len -= bytes;
	}
	return 0;
}

// Host data on its way to the card, gathered into runs of consecutive
// pieces that are all zero or all not.
struct write_run {
	int fd = -1;
	u64_t off = 0;  // where the run lands in memory.bin
	u64_t len = 0;
	bool zero = false;
	size_t count = 0;
	iovec v[batch_max];
};

int flush(write_run &r)
{
	if (r.count == 0)
		return 0;
	int rc = 0;
	if (!r.zero || !punch(r.fd, r.off, r.len))
		rc = move_all(r.fd, true, r.v, r.count, r.off);
	r.off += r.len;
	r.len = 0;
	r.count = 0;
	return rc;
}

// Addresses as numbers: the caller's may be anything.
int add_piece(write_run &r, uintptr_t at, size_t n, bool zero)
{
	if (r.count > 0 && (zero != r.zero || r.count == batch_max)) {
		if (int rc = flush(r))
			return rc;
	}
	r.zero = zero;
	iovec *last = r.count > 0 ? &r.v[r.count - 1] : nullptr;
	if (last && reinterpret_cast<uintptr_t>(last->iov_base) + last->iov_len == at)
		last->iov_len += n;  // the next piece of the same buffer
	else
		r.v[r.count++] = {reinterpret_cast<void *>(at), n};
	r.len += n;
	return 0;
}

int write_to_card(int fd, const iovec *vecs, size_t count, u64_t len, u64_t off)
{
	write_run r;
	r.fd = fd;
	r.off = off;
	for (size_t k = 0; k < count && len > 0; k++) {
		u64_t n = std::min<u64_t>(len, vecs[k].iov_len);
		auto base = reinterpret_cast<uintptr_t>(vecs[k].iov_base);
		for (u64_t at = 0; at < n;) {
			size_t piece = static_cast<size_t>(std::min<u64_t>(n - at, dram_chunk));
			int zero = user_all_zero(base + at, piece);
			if (zero < 0) {
				// What came before the bad address still lands.
				if (int rc = flush(r))
					return rc;
				return zero;
			}
			if (int rc = add_piece(r, base + at, piece, zero == 1))
				return rc;
			at += piece;
		}
		len -= n;
	}
	return flush(r);
}

}  // namespace

bool dram_store(int fd, const u8_t *p, size_t n, off_t off)
{
	if (all_zero(p, n) && punch(fd, static_cast<u64_t>(off), n))
		return true;
	return pwrite_all(fd, p, n, off);
}

int dram_transfer(int fd, bool to_card, const iovec *vecs, size_t count, u64_t len, u64_t off)
{
	return to_card ? write_to_card(fd, vecs, count, len, off)
		       : read_to_host(fd, vecs, count, len, off);
}
