/*
 * rukctl's maintenance commands: the single-request controls (ping, reset,
 * hard reset, clearing the latched error, SSD format), register dump and
 * access through the register window and the driver, and the raw NVSRAM dump.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <memory>
#include "common/card_hold.h"
#include "common/req_failure.h"
#include "rc_common.h"
#include "ruk_numarg.h"
#include "ruklib.h"
#include "rukctl.h"

int rc_ping(int, char **)
{
	if (ruk_ping(g_devfd) != 0) {
		fprintf(stderr, "Firmware ping failed\n");
		perror("ioctl");
		return -1;
	}
	printf("Firmware responded with Hello!\n");
	return 0;
}

/*
 * A reset waits for an update that is writing flash (the library holds the
 * card); a firmware that does not answer is not a busy card.
 */
int rc_reset(int, char **)
{
	card_hold hold(g_devfd);
	if (!hold.held)
		return -1;
	int ret = ruk_fw_reset(g_devfd);
	if (ret != 0) {
		fprintf(stderr, "Resetting device failed: %d\n", DRIVER_FAILED);
		return report_failure(ret, {nullptr, "ioctl", false, false});
	}
	printf("Firmware Reset successful\n");
	return 0;
}

int rc_hardreset(int, char **)
{
	card_hold hold(g_devfd);
	if (!hold.held)
		return -1;
	int ret = ruk_hard_reset(g_devfd);
	if (ret != 0) {
		fprintf(stderr, "Hard resetting failed: %d\n", DRIVER_FAILED);
		return report_failure(ret, {nullptr, "ioctl", false, false});
	}
	printf("Hard Reset successful\n");
	return 0;
}

int rc_acquit(int, char **)
{
	if (int ret = ruk_clear_error(g_devfd); ret != 0)
		return request_failed(ret, "Failed to clear device error state");
	printf("Backup/Restore error cleared\n");
	return 0;
}

int rc_ssd_format(int, char **)
{
	if (int ret = ruk_ssd_format(g_devfd); ret != 0)
		return request_failed(ret, "Failed to format device SSD");
	printf("SSD DOM formatted\n");
	return 0;
}

/* Register ranges the dump shows, both ends inclusive, in printing order. */
struct reg_range {
	u32_t first;
	u32_t last;
};

static constexpr reg_range g_reg_ranges[] = {
	{0x10010, 0x10010}, {0x10100, 0x1011C}, {0x1045C, 0x104E8}, {0x11010, 0x1105C},
	{0x12000, 0x12100}, {0x20000, 0x20080}, {0x20100, 0x20114}, {0x20200, 0x20210},
	{0x20300, 0x20324}, {0x20400, 0x2044C}, {0x20500, 0x2050C}, {0x20544, 0x2054C},
	{0x31804, 0x31808}, {0x31820, 0x318C4}, {0x31900, 0x31910}, {0x31A00, 0x31ABC},
	{0x31B00, 0x31B24}, {0x80000, 0x801FC}, {0xF1400, 0xF1628}, {0x00900, 0x00998},
	{0x70900, 0x70998}, {0x50000, 0x50004}, {0x60900, 0x60998}, {0x61900, 0x61998},
};

static constexpr u32_t count_dump_lines()
{
	u32_t n = 0;
	for (const reg_range &r : g_reg_ranges) {
		if (r.first % 4 != 0 || r.last < r.first || r.last + 4 > RUK_REG_WIN_LEN)
			return 0;
		n += (r.last - r.first) / 4 + 1;
	}
	return n;
}
static_assert(count_dump_lines() == 743, "register ranges stay inside the window");

static void dump_reg_range(const void *window, u32_t start, u32_t end)
{
	for (u32_t off = start; off <= end; off += 4)
		printf("%05X: %08X\n", off, ruk_reg_read32(window, off));
	printf("\n");
}

int rc_regdump(int, char **)
{
	void *win = nullptr;
	if (ruk_map_window(g_devfd, RUK_REG_WIN_OFF, RUK_REG_WIN_LEN, &win) != 0) {
		fprintf(stderr, "mmap of device memory failed\n");
		perror("mmap");
		return -1;
	}
	for (const reg_range &r : g_reg_ranges)
		dump_reg_range(win, r.first, r.last);
	ruk_unmap_window(win, RUK_REG_WIN_LEN);
	return 0;
}

/*
 * reg_rw <addr>, <addr>=<value> or <addr> <value>, all hexadecimal and each
 * read whole (an empty value after = still means a read). The address is
 * range-checked before it is narrowed to 32 bits, so a long number cannot
 * wrap into the register space.
 */
int rc_reg_rw(int argc, char **argv)
{
	uint64_t addr = 0;
	const char *end = num_lead(argv[0], NUM_HEX, UINT64_MAX, &addr);
	if (end == nullptr || (*end != '\0' && *end != '=')) {
		fprintf(stderr, "Invalid address: %s. Addressable range: 0 to %X\n", argv[0],
			RUK_REG_MAX_ADDR);
		return -1;
	}
	const char *value = nullptr;
	if (*end == '=' && end[1] != '\0')
		value = end + 1;
	if (argc > 1) {
		if (value != nullptr) {
			fprintf(stderr, "Too many arguments!\n");
			return -1;
		}
		value = argv[1];
	}
	bool write = value != nullptr;
	u32_t val = 0;
	if (write) {
		if (!num_whole32(value, NUM_HEX, UINT32_MAX, &val)) {
			fprintf(stderr, "Invalid register value: %s (32-bit hexadecimal)\n", value);
			return -1;
		}
	}
	if (addr > RUK_REG_MAX_ADDR) {
		fprintf(stderr, "Invalid address: %llX. Addressable range: 0 to %X\n",
			static_cast<unsigned long long>(addr), RUK_REG_MAX_ADDR);
		return -1;
	}
	u32_t reg = static_cast<u32_t>(addr);

	int ret = write ? ruk_reg_write(g_devfd, reg, val) : ruk_reg_read(g_devfd, reg, &val);
	if (ret != 0)
		return report_failure(ret, {nullptr, "ioctl", false, false});
	printf("%08X: %08X\n", reg, val);
	return 0;
}

/* Writes the whole NVSRAM window, raw, to standard output. */
int rc_nvsram_dump(int, char **)
{
	std::unique_ptr<u8_t, decltype(&free)> buf(
		static_cast<u8_t *>(malloc(RUK_NVSRAM_WIN_LEN)), &free);
	if (!buf) {
		fprintf(stderr, "Failed to allocate memory\n");
		return -1;
	}
	int ret = ruk_nvsram_dump(g_devfd, buf.get(), RUK_NVSRAM_WIN_LEN);
	if (ret != 0) {
		fprintf(stderr, "nvsram dump api failed!\n");
		return shown_result(ret);
	}
	size_t done = 0;
	while (done < RUK_NVSRAM_WIN_LEN) {
		ssize_t n = write(STDOUT_FILENO, buf.get() + done, RUK_NVSRAM_WIN_LEN - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			perror("write");
			return -1;
		}
		done += static_cast<size_t>(n);
	}
	return 0;
}
