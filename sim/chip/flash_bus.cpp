/*
 * The card's flash bus file (see flash_bus.h). Selections and refreshes
 * copy the sector with plain reads and writes: every process maps the file
 * shared, so the page cache makes the new bytes visible to all of them.
 */
#include "chip/flash_bus.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "base/file_util.h"

namespace {

// Copies the flash sector at SECTOR into the window bytes of the bus file.
bool fill_window(int fd, const std::string &dir, u32_t sector)
{
	std::vector<u8_t> bytes(card_flash_sector);
	return read_file_at(card_path(dir, card_flash_file), bytes.data(), bytes.size(), sector) &&
	       pwrite_all(fd, bytes.data(), bytes.size(), bus_window_off);
}

bool read_head(int fd, bus_state &head)
{
	return pread_all(fd, &head, sizeof head, 0);
}

// A file of the wrong size or without the magic (new, cut short, from
// something else) becomes a fresh bus: sector 0, the chip in read mode.
bool make_whole(int fd, const std::string &dir)
{
	struct stat st;
	if (::fstat(fd, &st) != 0)
		return false;
	bus_state head{};
	if (st.st_size == static_cast<off_t>(bus_file_size) && read_head(fd, head) &&
	    head.magic == bus_magic && head.sector % card_flash_sector == 0 &&
	    head.sector < card_flash_size)
		return true;
	head = bus_state{};
	head.magic = bus_magic;
	return ::ftruncate(fd, static_cast<off_t>(bus_file_size)) == 0 && fill_window(fd, dir, 0) &&
	       pwrite_all(fd, &head, sizeof head, 0);
}

// Runs FN on the open bus file under the bus lock; 0 or a negated errno.
template <typename F>
int with_bus(const std::string &dir, F fn)
{
	unique_fd fd(bus_open(dir));
	if (!fd.ok())
		return -errno;
	if (!bus_lock(fd.fd, bus_lock_byte, true, true))
		return -errno;
	int rc = fn(fd.fd) ? 0 : -(errno ? errno : EIO);
	bus_unlock(fd.fd, bus_lock_byte);
	return rc;
}

}  // namespace

int bus_open(const std::string &dir)
{
	int fd = ::open(card_path(dir, card_bus_file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
	if (fd < 0)
		return -1;
	bool ok = bus_lock(fd, bus_lock_byte, true, true);
	if (ok) {
		ok = make_whole(fd, dir);
		bus_unlock(fd, bus_lock_byte);
	}
	if (!ok) {
		int err = errno ? errno : EIO;
		::close(fd);
		errno = err;
		return -1;
	}
	return fd;
}

bool bus_lock(int fd, off_t at, bool exclusive, bool wait)
{
	struct flock fl {};
	fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
	fl.l_whence = SEEK_SET;
	fl.l_start = at;
	fl.l_len = 1;
	// The system call itself: no interceptor between a signal handler and
	// the kernel.
	for (;;) {
		long rc = ::syscall(SYS_fcntl, fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
		if (rc == 0)
			return true;
		if (errno != EINTR)
			return false;
	}
}

void bus_unlock(int fd, off_t at)
{
	struct flock fl {};
	fl.l_type = F_UNLCK;
	fl.l_whence = SEEK_SET;
	fl.l_start = at;
	fl.l_len = 1;
	::syscall(SYS_fcntl, fd, F_OFD_SETLK, &fl);
}

int bus_select(const std::string &dir, u32_t sector)
{
	return with_bus(dir, [&](int fd) {
		bus_state head{};
		if (!read_head(fd, head) || !fill_window(fd, dir, sector))
			return false;
		head.sector = sector;
		return pwrite_all(fd, &head, sizeof head, 0);
	});
}

int bus_refresh(const std::string &dir)
{
	return with_bus(dir, [&](int fd) {
		bus_state head{};
		return read_head(fd, head) && fill_window(fd, dir, head.sector);
	});
}
