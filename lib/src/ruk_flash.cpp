/*
 * The card's parallel NOR flash, reached through the 64 KiB flash window.
 * Reads copy bytes out of the selected sector; erase and program write the
 * chip's command cycles (byte-wide, AMD-compatible command set) into the
 * window and poll its status with the toggle-bit method. Every operation holds
 * the card's lock (the window register and the chip are the card's, not the
 * descriptor's), maps the window afresh, selects the sector it needs, and
 * releases the lock, the window and any buffer on every path; a card another
 * program keeps gives -1 with errno ETIME and no message.
 */
#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <memory>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruklib_priv.h"

using ruk_internal::log_out;
using ruk_internal::log_err;

int ruk_pflash_sector_size(char *, u32_t)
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

int tvf_check_status(char *addr)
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

int ruk_map_flash(int devfd, char **addr, u32_t offset)
{
	void *win = ruk_map_window(devfd, RUK_FLASH_WIN_OFF, RUK_FLASH_WIN_LEN);
	if (win == MAP_FAILED) {
		errno_kept kept;
		progress_hide();
		log_err("mmap error\n");
		return -1;
	}
	if (ruk_ioctl_val(devfd, RUK_IOC_SET_FLASH_WINDOW, offset) < 0) {
		errno_kept kept;
		progress_hide();
		log_err("remap error\n");
		ruk_unmap_window(win, RUK_FLASH_WIN_LEN);
		return -1;
	}
	*addr = static_cast<char *>(win);
	return 0;
}

void ruk_unmap_flash(char *addr)
{
	ruk_unmap_window(addr, RUK_FLASH_WIN_LEN);
}

/* The window of one operation, released whatever path the operation takes. */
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
	return -1;
}

ssize_t ruk_pflash_write_sect(int fd, const char *buf, size_t count, off_t offset)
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
			log_out("write flash fail, ret %d, %x %x\n", ret,
				static_cast<int>(static_cast<signed char>(buf[i])),
				static_cast<int>(static_cast<signed char>(written)));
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
int ruk_pflash_write_at(int fd, off_t offset, u32_t win_off, const char *buf, u32_t count)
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
			log_out("write flash fail, ret %d, %x %x\n", ret,
				static_cast<int>(static_cast<signed char>(buf[i])),
				static_cast<int>(static_cast<signed char>(flash_rd(fl.win + win_off + i))));
			return -1;
		}
	}
	return 0;
}

int ruk_pflash_erase_sector(int fd, off_t offset)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	flash_guard fl;
	if (fl.map(fd, offset) != 0)
		return -1;
	if (!sector_aligned(offset))
		return -1;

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
	return -1;
}

ssize_t ruk_pflash_read(int fd, char *buf, size_t size, off_t offset)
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
	if (!sector_aligned(offset))
		return -1;

	u32_t sector = static_cast<u32_t>(offset);
	u32_t bytes_left = static_cast<u32_t>(size);
	u32_t buf_off = 0;
	u32_t count = bytes_left < RUK_FLASH_SECTOR_SIZE ? bytes_left : RUK_FLASH_SECTOR_SIZE;
	do {
		if (ruk_ioctl_val(fd, RUK_IOC_SET_FLASH_WINDOW, sector) != 0) {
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

size_t pflash_program_image(int fd, const char *what, const char *bufr, size_t size, off_t offset)
{
	/* One hold for every sector: erase, program and verify never interleave. */
	card_lock_guard lock(fd);
	if (!lock.held())
		return static_cast<size_t>(-1);
	std::unique_ptr<char, decltype(&free)> readback(nullptr, &free);
	{
		flash_guard fl;
		if (fl.map(fd, offset) != 0)
			return static_cast<size_t>(-1);
		assert(ruk_pflash_sector_size(fl.win, 0) == RUK_FLASH_SECTOR_SIZE);
		readback.reset(static_cast<char *>(malloc(RUK_FLASH_SECTOR_SIZE)));
		if (!readback || !sector_aligned(offset))
			return static_cast<size_t>(-1);
	}

	progress_guard progress(what, size);
	size_t left = size;
	while (left != 0) {
		size_t len = left < RUK_FLASH_SECTOR_SIZE ? left : RUK_FLASH_SECTOR_SIZE;
		progress.sector(size - left);
		if (ruk_pflash_erase_sector(fd, offset) != 0)
			return static_cast<size_t>(-1);
		if (ruk_pflash_write_sect(fd, bufr, len, offset) != static_cast<ssize_t>(len))
			return static_cast<size_t>(-1);
		/* A short read-back is a verify failure, never a compare of stale bytes. */
		ssize_t got = ruk_pflash_read(fd, readback.get(), len, offset);
		if (got != static_cast<ssize_t>(len) || memcmp(readback.get(), bufr, len) != 0) {
			progress_hide();
			log_out("program flash: read verify failed\n");
			return static_cast<size_t>(-1);
		}
		bufr += len;
		offset += static_cast<off_t>(len);
		left -= len;
		progress.show(size - left);
	}
	return 0;
}

size_t ruk_pflash_program(int fd, const char *bufr, size_t size, off_t offset)
{
	return pflash_program_image(fd, "flash", bufr, size, offset);
}

int ruk_pflash_program_file(int fd, const char *file, off_t offset)
{
	mapped_file in;
	if (in.map(file) != 0)
		return -1;
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	size_t ret = ruk_pflash_program(fd, static_cast<const char *>(in.data),
					static_cast<size_t>(in.size), offset);
	return ret == 0 ? 0 : -1;
}
