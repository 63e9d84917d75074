/*
 * The raw flash image for factory programming: 512 KiB holding a boot loader
 * and two copies of a firmware at fixed places, every other byte erased.
 * Inputs are taken byte for byte; nothing is written to the card.
 *
 * A regular output file is replaced whole: the image goes to a new file in
 * the same directory, which is renamed over the target only once every
 * byte is written and synced. A reader never sees a half-written image or
 * the tail of a longer old file, and a failure leaves the old file as it
 * was. An output that is not a regular file (a device, a pipe) is written
 * in place, as renaming over it would replace the node.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruk_guards.h"
#include "ruk_errno.h"

using namespace ruk_internal;

using ruk_internal::log_err;
using ruk_internal::log_errno;

static constexpr u32_t ZV_IMG_SIZE = 0x80000;
static constexpr u32_t ZV_UBOOT_OFF = 0x00000;
static constexpr u32_t ZV_UBOOT_MAX = 0x10000;
static constexpr u32_t ZV_FW_OFF1 = 0x10000;
static constexpr u32_t ZV_FW_OFF2 = 0x40000;
static constexpr u32_t ZV_FW_MAX = 0x30000;
static_assert(ZV_FW_OFF2 + ZV_FW_MAX <= ZV_IMG_SIZE, "areas fit the image");

/* An output file descriptor closed on every path. */
namespace {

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

}  // namespace

/*
 * Inputs must be regular files: opening a FIFO would wait for a writer
 * without end, and a device or directory holds no image. The check opens
 * without waiting; a file that cannot be opened is left for the mapping to
 * report.
 */
static bool input_is_regular(const char *file)
{
	fd_guard in(open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
	struct stat st;
	if (in.fd < 0 || fstat(in.fd, &st) != 0 || S_ISREG(st.st_mode))
		return true;
	log_err("%s is not a regular file\n", file);
	return false;
}

static bool write_all(int fd, const u8_t *buf, u32_t size, const char *out_file)
{
	u32_t done = 0;
	while (done < size) {
		ssize_t n = write(fd, buf + done, size - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			if (n == 0)
				errno = ENOSPC;
			/* A write that failed outright counts as 0 bytes written. */
			int err = errno;
			log_err("Failed to write to file %s [%u/%u]\n", out_file, done, size);
			errno = err;
			log_errno("write");
			return false;
		}
		done += static_cast<u32_t>(n);
	}
	return true;
}

static int open_failed(const char *out_file)
{
	int err = errno;
	log_err("Failed to open/create output file %s\n", out_file);
	errno = err;
	log_errno("open");
	return -1;
}

/* A device or pipe as output: written in place, as before. */
static int write_in_place(const char *out_file, const u8_t *img)
{
	fd_guard out(open(out_file, O_WRONLY | O_CLOEXEC));
	if (out.fd < 0)
		return open_failed(out_file);
	return write_all(out.fd, img, ZV_IMG_SIZE, out_file) ? 0 : -1;
}

/* The new file in target's directory; a leftover from a failed run is removed on the way out. */
namespace {

struct temp_file {
	std::string path;
	int fd = -1;

	temp_file() = default;
	temp_file(const temp_file &) = delete;
	temp_file &operator=(const temp_file &) = delete;
	~temp_file()
	{
		if (fd >= 0)
			close(fd);
		if (!path.empty())
			unlink(path.c_str());
	}
};

}  // namespace

/* Messages name out_file as the caller gave it; target is where it leads. */
static int replace_file(const char *target, const char *out_file, const u8_t *img,
			const struct stat *old)
{
	temp_file tmp;
	tmp.path = std::string(target) + ".tmpXXXXXX";
	tmp.fd = mkostemp(tmp.path.data(), O_CLOEXEC);
	if (tmp.fd < 0) {
		tmp.path.clear();
		return open_failed(out_file);
	}
	/* The mode a plain create would give, or the replaced file's. */
	mode_t mode = 0666;
	if (old != nullptr) {
		mode = old->st_mode & 07777;
	} else {
		mode_t mask = umask(0);
		umask(mask);
		mode &= ~mask;
	}
	if (!write_all(tmp.fd, img, ZV_IMG_SIZE, out_file))
		return -1;
	if (fchmod(tmp.fd, mode) != 0 || fsync(tmp.fd) != 0) {
		log_err("Failed to write to file %s [%u/%u]\n", out_file, ZV_IMG_SIZE,
			ZV_IMG_SIZE);
		log_errno("write");
		return -1;
	}
	int fd = tmp.fd;
	tmp.fd = -1;
	if (close(fd) != 0) {
		log_err("Failed to write to file %s [%u/%u]\n", out_file, ZV_IMG_SIZE,
			ZV_IMG_SIZE);
		log_errno("close");
		return -1;
	}
	if (rename(tmp.path.c_str(), target) != 0) {
		int err = errno;
		log_err("Failed to replace output file %s\n", out_file);
		errno = err;
		log_errno("rename");
		return -1;
	}
	tmp.path.clear();
	return 0;
}

/*
 * The image goes where out_file leads: a symbolic link is followed, so the
 * file it names is replaced and the link stays.
 */
static int write_image(const char *out_file, const u8_t *img)
{
	struct stat st;
	if (stat(out_file, &st) != 0)
		return replace_file(out_file, out_file, img, nullptr);
	if (!S_ISREG(st.st_mode))
		return write_in_place(out_file, img);
	std::unique_ptr<char, decltype(&free)> target(realpath(out_file, nullptr), &free);
	if (!target)
		return open_failed(out_file);
	return replace_file(target.get(), out_file, img, &st);
}

static int create_zvimg(const char *zv_uboot, const char *zv_firmware, const char *out_file)
{
	if (!input_is_regular(zv_uboot) || !input_is_regular(zv_firmware)) {
		errno = EINVAL;
		return -1;
	}
	std::unique_ptr<u8_t, decltype(&free)> img(static_cast<u8_t *>(malloc(ZV_IMG_SIZE)), &free);
	if (!img) {
		log_err("memory allocation error (%u bytes)\n", ZV_IMG_SIZE);
		return -1;
	}
	memset(img.get(), 0xFF, ZV_IMG_SIZE);

	{
		mapped_file uboot;
		if (uboot.map(zv_uboot) != 0) {
			log_err("File map error!");
			return -1;
		}
		if (static_cast<u32_t>(uboot.size) > ZV_UBOOT_MAX) {
			log_err("Bootloader file size %u too large. max size: %u\n",
				static_cast<u32_t>(uboot.size), ZV_UBOOT_MAX);
			return -1;
		}
		memcpy(img.get() + ZV_UBOOT_OFF, uboot.data, static_cast<size_t>(uboot.size));
	}
	{
		mapped_file fw;
		if (fw.map(zv_firmware) != 0) {
			log_err("File map error!, %s", zv_firmware);
			log_errno("mmap");
			return -1;
		}
		if (static_cast<u32_t>(fw.size) > ZV_FW_MAX) {
			log_err("FW file size %u too large. max size: %u\n",
				static_cast<u32_t>(fw.size), ZV_FW_MAX);
			return -1;
		}
		memcpy(img.get() + ZV_FW_OFF1, fw.data, static_cast<size_t>(fw.size));
		memcpy(img.get() + ZV_FW_OFF2, fw.data, static_cast<size_t>(fw.size));
	}

	return write_image(out_file, img.get());
}

/* A file too large for its part of the image sets no errno: EFBIG. */
int ruk_create_zvimg(const char *zv_uboot, const char *zv_firmware, const char *out_file)
{
	errno = 0;
	return ruk_internal::public_result_or(create_zvimg(zv_uboot, zv_firmware, out_file), EFBIG);
}
