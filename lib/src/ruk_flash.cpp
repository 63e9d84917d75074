/*
 * The card's parallel NOR flash, reached through the 64 KiB flash window.
 * Reads copy bytes out of the selected sector; erase and program write the
 * chip's command cycles (byte-wide, AMD-compatible command set) into the
 * window and poll its status with the toggle-bit method. Every operation holds
 * the card's lock (the window register and the chip are the card's, not the
 * descriptor's), maps the window afresh, selects the sector it needs, and
 * releases the lock, the window and any buffer on every path; a card another
 * program keeps gives -ETIME (errno ETIME) and no message. A chip that does
 * not do what it was told gives EIO, an offset off a sector's start EINVAL.
 */
#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <memory>
#include "ruk_drv.h"
#include "ruklib.h"
#include "ruk_errno_guard.h"
#include "ruk_flash_chip.h"
#include "ruk_guards.h"
#include "ruk_progress.h"
#include "ruk_window.h"
#include "ruk_errno.h"
#include "ruk_flash_read.h"
#include "ruk_log.h"

using namespace ruk_internal;

int ruk_internal::ruk_pflash_sector_size(char *, u32_t)
{
	return RUK_FLASH_SECTOR_SIZE;
}

/*
 * A chip that keeps toggling without ever raising DQ5 would hold the poll
 * forever; a sector erase, the slowest operation, takes a few seconds at
 * most, so after FLASH_POLL_LIMIT_SEC the chip is taken as stuck.
 */
static constexpr time_t FLASH_POLL_LIMIT_SEC = 10;

/*
 * A sector is 64 KiB of single-byte programs, too long to leave the progress
 * line standing still: it hears from inside the sector every this many bytes.
 */
static constexpr u32_t PROGRESS_STEP = 256;

/*
 * After the chip reports completion the data is re-polled this many times
 * before giving up: a healthy chip shows the data at the first read after
 * completion, so the budget only matters for a sector that ignores the
 * command (write-protected) and keeps such a failure short.
 */
static constexpr int FLASH_DATA_RETRIES = 1000;

static bool toggles(char *addr)
{
	u8_t a = flash_rd(addr);
	u8_t b = flash_rd(addr);
	return ((a ^ b) & FLG_TOGGLE) != 0;
}

int ruk_internal::tvf_check_status(char *addr)
{
	struct timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	for (u32_t polls = 1;; polls++) {
		if (!toggles(addr))
			return 0;
		if (flash_rd(addr) & FLG_TIMEOUT) {
			if (!toggles(addr))
				return 0;
			break;
		}
		if (polls % 4096 == 0) {
			struct timespec now;
			clock_gettime(CLOCK_MONOTONIC, &now);
			if (now.tv_sec - start.tv_sec > FLASH_POLL_LIMIT_SEC)
				break;
		}
	}
	flash_wr(addr, CMD_RESET);
	return -1;
}

int ruk_internal::ruk_map_flash(int devfd, char **addr, u32_t offset)
{
	void *win = nullptr;
	if (ruk_map_window(devfd, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN, &win) != 0) {
		errno_kept kept;
		progress_hide();
		log_err("mmap error\n");
		return -1;
	}
	if (ruk_internal::ruk_ioctl_val(devfd, RUK_IOC_SET_FLASH_WINDOW, offset) < 0) {
		errno_kept kept;
		progress_hide();
		log_err("remap error\n");
		ruk_unmap_window(win, RUK_FLASH_WIN_LEN);
		return -1;
	}
	*addr = static_cast<char *>(win);
	return 0;
}

void ruk_internal::ruk_unmap_flash(char *addr)
{
	ruk_unmap_window(addr, RUK_FLASH_WIN_LEN);
}

/* The window of one operation, released whatever path the operation takes. */
namespace {

struct flash_guard {
	char *win = nullptr;

	flash_guard() = default;
	flash_guard(const flash_guard &) = delete;
	flash_guard &operator=(const flash_guard &) = delete;
	~flash_guard()
	{
		if (win)
			ruk_unmap_flash(win);
	}
	int map(int fd, off_t offset)
	{
		return ruk_map_flash(fd, &win, static_cast<u32_t>(offset));
	}
};

}  // namespace

static bool sector_aligned(off_t offset)
{
	return offset % RUK_FLASH_SECTOR_SIZE == 0;
}

int ruk_pflash_write_byte(char *addr, u32_t offset, char byte, char *written)
{
	flash_wr(addr + CMD_ADDR1, CMD_WRITE1);
	flash_wr(addr + CMD_ADDR2, CMD_WRITE2);
	flash_wr(addr + CMD_ADDR1, CMD_WRITE3);
	flash_wr(addr + offset, static_cast<u8_t>(byte));

	for (int tries = 0; tries <= FLASH_DATA_RETRIES; tries++) {
		if (tvf_check_status(addr + offset) != 0)
			break;
		u8_t got = flash_rd(addr + offset);
		if (got == static_cast<u8_t>(byte)) {
			if (written)
				*written = static_cast<char>(got);
			return 0;
		}
	}
	progress_hide();
	log_out("write fail\n");
	return fail_with(EIO);
}

ssize_t ruk_internal::ruk_pflash_write_sect(int fd, const char *buf, size_t count, off_t offset)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	flash_guard fl;
	if (fl.map(fd, offset) != 0)
		return -1;
	assert(sector_aligned(offset));
	assert(count <= RUK_FLASH_SECTOR_SIZE);

	/*
	 * The last byte read back; until one has been, a failure shows what the
	 * failing address holds (the chip is back in read mode by then).
	 */
	char written = 0;
	for (u32_t i = 0; i < count; i++) {
		if (i % PROGRESS_STEP == 0)
			progress_in_sector(i);
		int ret = ruk_pflash_write_byte(fl.win, i, buf[i], &written);
		if (ret != 0 && i == 0)
			written = static_cast<char>(flash_rd(fl.win));
		if (ret != 0 || written != buf[i]) {
			progress_hide();
			/* The text shows a byte the chip refused as -1, one read back wrong as 0. */
			log_out("write flash fail, ret %d, %x %x\n", ret != 0 ? -1 : 0,
			       static_cast<int>(static_cast<signed char>(buf[i])),
			       static_cast<int>(static_cast<signed char>(written)));
			errno = EIO;
			return -1;
		}
	}
	return static_cast<ssize_t>(count);
}

/*
 * Programs count bytes at window offset win_off of the (erased or partly
 * programmed) sector at offset, without erasing; used where the order in
 * which a record's bytes reach flash matters.
 */
int ruk_internal::ruk_pflash_write_at(int fd, off_t offset, u32_t win_off, const char *buf, u32_t count)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	flash_guard fl;
	if (fl.map(fd, offset) != 0)
		return -1;
	assert(sector_aligned(offset));
	assert(win_off + count <= RUK_FLASH_SECTOR_SIZE);

	for (u32_t i = 0; i < count; i++) {
		char written = 0;
		int ret = ruk_pflash_write_byte(fl.win, win_off + i, buf[i], &written);
		if (ret != 0) {
			progress_hide();
			log_out("write flash fail, ret %d, %x %x\n", -1,
			       static_cast<int>(static_cast<signed char>(buf[i])),
			       static_cast<int>(static_cast<signed char>(flash_rd(fl.win + win_off + i))));
			errno = EIO;
			return -1;
		}
	}
	return 0;
}

int ruk_internal::ruk_pflash_erase_sector(int fd, off_t offset)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	flash_guard fl;
	if (fl.map(fd, offset) != 0)
		return -1;
	if (!sector_aligned(offset)) {
		errno = EINVAL;
		return -1;
	}

	char *a = fl.win;
	flash_wr(a + CMD_ADDR1, CMD_ERASE1);
	flash_wr(a + CMD_ADDR2, CMD_ERASE2);
	flash_wr(a + CMD_ADDR1, CMD_ERASE3);
	flash_wr(a + CMD_ADDR1, CMD_ERASE4);
	flash_wr(a + CMD_ADDR2, CMD_ERASE5);
	flash_wr(a, CMD_ERASE_CODE);

	for (int tries = 0; tries <= FLASH_DATA_RETRIES; tries++) {
		if (tvf_check_status(a) != 0)
			break;
		if (flash_rd(a) == FLG_ERASE_DONE)
			return 0;
	}
	progress_hide();
	log_out("erase fail\n");
	errno = EIO;
	return -1;
}

ssize_t ruk_internal::pflash_read_part(int fd, char *buf, size_t size, off_t offset)
{
	errno_at_return failure;  /* a short read's errno is the failed selection's */
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	flash_guard fl;
	if (fl.map(fd, offset) != 0) {
		failure.keep();
		return -1;
	}
	assert(ruk_pflash_sector_size(fl.win, 0) == RUK_FLASH_SECTOR_SIZE);
	if (!sector_aligned(offset)) {
		errno = EINVAL;
		failure.keep();
		return -1;
	}

	u32_t sector = static_cast<u32_t>(offset);
	u32_t bytes_left = static_cast<u32_t>(size);
	u32_t buf_off = 0;
	u32_t count = bytes_left < RUK_FLASH_SECTOR_SIZE ? bytes_left : RUK_FLASH_SECTOR_SIZE;
	do {
		if (ruk_internal::ruk_ioctl_val(fd, RUK_IOC_SET_FLASH_WINDOW, sector) != 0) {
			failure.keep();
			break;
		}
		flash_memcpy(reinterpret_cast<u8_t *>(buf) + buf_off,
			     reinterpret_cast<u8_t *>(fl.win), count);
		sector += RUK_FLASH_SECTOR_SIZE;
		buf_off += count;
		bytes_left -= count;
		count = bytes_left < RUK_FLASH_SECTOR_SIZE ? bytes_left : RUK_FLASH_SECTOR_SIZE;
	} while (bytes_left != 0);
	return static_cast<ssize_t>(static_cast<u32_t>(size) - bytes_left);
}

ssize_t ruk_pflash_read(int fd, char *buf, size_t size, off_t offset)
{
	ssize_t got = ruk_internal::pflash_read_part(fd, buf, size, offset);
	/* A short read is a failure; errno is the failed selection's. */
	if (got != static_cast<ssize_t>(static_cast<u32_t>(size)))
		return fail_errno();
	return got;
}

int ruk_internal::pflash_program_image(int fd, const char *what, const char *bufr, size_t size, off_t offset)
{
	/* One hold for every sector: erase, program and verify never interleave. */
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	std::unique_ptr<char, decltype(&free)> readback(nullptr, &free);
	{
		flash_guard fl;
		if (fl.map(fd, offset) != 0)
			return fail_errno();
		assert(ruk_pflash_sector_size(fl.win, 0) == RUK_FLASH_SECTOR_SIZE);
		readback.reset(static_cast<char *>(malloc(RUK_FLASH_SECTOR_SIZE)));
		if (!readback)
			return fail_with(ENOMEM);
		if (!sector_aligned(offset))
			return fail_with(EINVAL);
	}

	progress_guard progress(what, size);
	size_t left = size;
	while (left != 0) {
		size_t len = left < RUK_FLASH_SECTOR_SIZE ? left : RUK_FLASH_SECTOR_SIZE;
		progress.sector(size - left);
		if (ruk_pflash_erase_sector(fd, offset) != 0)
			return fail_errno();
		if (ruk_pflash_write_sect(fd, bufr, len, offset) != static_cast<ssize_t>(len))
			return fail_errno();
		/* A short read-back is a verify failure, never a compare of stale bytes. */
		ssize_t got = ruk_pflash_read(fd, readback.get(), len, offset);
		if (got != static_cast<ssize_t>(len) || memcmp(readback.get(), bufr, len) != 0) {
			progress_hide();
			log_out("program flash: read verify failed\n");
			return fail_with(EIO);
		}
		bufr += len;
		offset += static_cast<off_t>(len);
		left -= len;
		progress.show(size - left);
	}
	return 0;
}

int ruk_pflash_program(int fd, const char *bufr, size_t size, off_t offset)
{
	return pflash_program_image(fd, "flash", bufr, size, offset);
}

int ruk_pflash_program_file(int fd, const char *file, off_t offset)
{
	mapped_file in;
	int ret = in.map(file);
	if (ret != 0)
		return ret;
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	return ruk_pflash_program(fd, static_cast<const char *>(in.data),
				  static_cast<size_t>(in.size), offset);
}
