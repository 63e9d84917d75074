/*
 * The raw flash image for factory programming: 512 KiB holding a boot loader
 * and two copies of a firmware at fixed places, every other byte erased.
 * Inputs are taken byte for byte; nothing is written to the card.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <memory>
#include "ruklib.h"
#include "ruklib_priv.h"

static constexpr u32_t ZV_IMG_SIZE = 0x80000;
static constexpr u32_t ZV_UBOOT_OFF = 0x00000;
static constexpr u32_t ZV_UBOOT_MAX = 0x10000;
static constexpr u32_t ZV_FW_OFF1 = 0x10000;
static constexpr u32_t ZV_FW_OFF2 = 0x40000;
static constexpr u32_t ZV_FW_MAX = 0x30000;
static_assert(ZV_FW_OFF2 + ZV_FW_MAX <= ZV_IMG_SIZE, "areas fit the image");

/* An output file descriptor closed on every path. */
struct fd_guard {
	int fd;
	explicit fd_guard(int f) : fd(f) {}
	fd_guard(const fd_guard &) = delete;
	fd_guard &operator=(const fd_guard &) = delete;
	~fd_guard()
	{
		if (fd >= 0)
			close(fd);
	}
};

int ruk_create_zvimg(const char *zv_uboot, const char *zv_firmware, const char *out_file)
{
	std::unique_ptr<u8_t, decltype(&free)> img(static_cast<u8_t *>(malloc(ZV_IMG_SIZE)), &free);
	if (!img) {
		fprintf(stderr, "memory allocation error (%u bytes)\n", ZV_IMG_SIZE);
		return -1;
	}
	memset(img.get(), 0xFF, ZV_IMG_SIZE);

	{
		mapped_file uboot;
		if (uboot.map(zv_uboot) != 0) {
			fprintf(stderr, "File map error!");
			return -1;
		}
		if (static_cast<u32_t>(uboot.size) > ZV_UBOOT_MAX) {
			fprintf(stderr, "Bootloader file size %u too large. max size: %u\n",
				static_cast<u32_t>(uboot.size), ZV_UBOOT_MAX);
			return -1;
		}
		memcpy(img.get() + ZV_UBOOT_OFF, uboot.data, static_cast<size_t>(uboot.size));
	}
	{
		mapped_file fw;
		if (fw.map(zv_firmware) != 0) {
			fprintf(stderr, "File map error!, %s", zv_firmware);
			perror("mmap");
			return -1;
		}
		if (static_cast<u32_t>(fw.size) > ZV_FW_MAX) {
			fprintf(stderr, "FW file size %u too large. max size: %u\n",
				static_cast<u32_t>(fw.size), ZV_FW_MAX);
			return -1;
		}
		memcpy(img.get() + ZV_FW_OFF1, fw.data, static_cast<size_t>(fw.size));
		memcpy(img.get() + ZV_FW_OFF2, fw.data, static_cast<size_t>(fw.size));
	}

	fd_guard out(open(out_file, O_RDWR | O_CREAT, 0666));
	if (out.fd < 0) {
		fprintf(stderr, "Failed to open/create output file %s\n", out_file);
		perror("open");
		return -1;
	}
	ssize_t n = write(out.fd, img.get(), ZV_IMG_SIZE);
	if (n != static_cast<ssize_t>(ZV_IMG_SIZE)) {
		/* A write that failed outright counts as 0 bytes written. */
		fprintf(stderr, "Failed to write to file %s [%u/%u]\n", out_file,
			n < 0 ? 0u : static_cast<u32_t>(n), ZV_IMG_SIZE);
		perror("write");
		return -1;
	}
	return 0;
}
