/*
 * Component images other than the card firmware: the boot loader and the
 * DDR configuration, programmed into flash at the image's load address, and
 * the EEPROM and SSD firmware, handed to the driver. Each has an image
 * operation (an image already in memory, optionally compared with the card's
 * versions) and a file operation (map the file, apply it without device
 * information). An image operation takes the card's lock after its checks
 * and before its first card request, and keeps it to the end; a card another
 * program keeps gets the busy message and nothing is sent.
 */
#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruklib_priv.h"

using ruk_internal::log_out;
using ruk_internal::log_err;
using ruk_internal::log_errno;

static int program_payload(int fd, const fw_hdr_t *hdr, const char *what)
{
	return pflash_program_image(fd, what, reinterpret_cast<const char *>(fw_hdr_get_file(hdr)),
				    hdr->hdr_gen.hdr_size, hdr->hdr_gen.hdr_ld_addr) == 0
		       ? 0
		       : -1;
}

int ruk_update_uboot_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info)
{
	assert(info == nullptr);
	if (image_header_ok(file_hdr, len) != 0)
		return -1;
	if (!flash_image_region_ok(file_hdr))
		return -1;

	const fw_hdr_gen_t *g = &file_hdr->hdr_gen;
	card_lock_guard lock(fd);
	if (!lock.held())
		return update_card_busy();
	FW_REC fw_rec[2];
	if (prepare_fw_rec_for_version(fd, fw_rec) != 0)
		return -1;
	if (image_is_current(file_hdr, nullptr, &fw_rec[0]))
		return 1;

	log_out("Updating bootloader to %s\n", g->hdr_ver);
	int ret = program_payload(fd, file_hdr, "bootloader");
	if (ret != 0) {
		log_err("program boot loader image failed, ret %d\n", ret);
		return -1;
	}
	int failed = 0;
	ret = set_fw_rec_version(fd, fw_rec, offsetof(FW_REC, rec_uboot_ver), g->hdr_ver, &failed);
	if (ret != 0) {
		log_err(failed == 1 ? "update bootloader version failed, ret %d\n"
					    : "update boot loader version failed, ret %d\n",
			ret);
		return -1;
	}
	return 0;
}

int ruk_update_ddr_cfg_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info)
{
	if (image_header_ok(file_hdr, len) != 0)
		return -1;
	if (!flash_image_region_ok(file_hdr))
		return -1;
	const fw_hdr_gen_t *g = &file_hdr->hdr_gen;
	if (image_is_current(file_hdr, info, nullptr))
		return 1;
	card_lock_guard lock(fd);
	if (!lock.held())
		return update_card_busy();
	log_out("Updating ddr config to %s\n", g->hdr_ver);
	return program_payload(fd, file_hdr, "ddr config");
}

static int send_payload(int fd, unsigned long request, const fw_hdr_t *hdr)
{
	file_info_t fi;
	memset(&fi, 0, sizeof(fi));
	fi.file_buf = fw_hdr_get_file(hdr);
	fi.file_size = hdr->hdr_gen.hdr_size;
	return ruk_ioctl(fd, request, &fi);
}

int ruk_update_eeprom_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info)
{
	if (image_header_ok(file_hdr, len) != 0)
		return -1;
	if (!eeprom_image_fits(file_hdr))
		return -1;
	const fw_hdr_gen_t *g = &file_hdr->hdr_gen;
	if (image_is_current(file_hdr, info, nullptr))
		return 1;
	card_lock_guard lock(fd);
	if (!lock.held())
		return update_card_busy();
	log_out("Updating eeprom to %s\n", g->hdr_ver);
	int ret = send_payload(fd, RUK_IOC_EEPROM_UPDATE, file_hdr);
	if (ret != 0) {
		log_err("EEPROM Updated failed! err: %d\n", ret);
		log_errno("ioctl");
		return -1;
	}
	return 0;
}

int ruk_update_ssdfw_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info)
{
	if (image_header_ok(file_hdr, len) != 0)
		return -1;
	const fw_hdr_gen_t *g = &file_hdr->hdr_gen;
	if (image_is_current(file_hdr, info, nullptr))
		return 1;
	card_lock_guard lock(fd);
	if (!lock.held())
		return update_card_busy();
	log_out("Updating ssd fw to %s\n", g->hdr_ver);
	int ret = send_payload(fd, RUK_IOC_SSD_FW_UPDATE, file_hdr);
	if (ret != 0) {
		log_err("Update SSD FW ioctl failed: %d\n", ret);
		log_errno("ioctl");
		return -1;
	}
	return 0;
}

typedef int (*image_op_t)(int fd, const fw_hdr_t *hdr, size_t len, const ruk_info_t *info);

/* A file names one component: an image of another kind is refused whole. */
static int update_from_file(int fd, const char *filename, u32_t type, image_op_t op)
{
	mapped_file img;
	if (img.map(filename) != 0)
		return -1;
	const fw_hdr_t *hdr = static_cast<const fw_hdr_t *>(img.data);
	size_t len = static_cast<size_t>(img.size);
	if (image_type_is(hdr, len, type) != 1)
		return -1;
	return op(fd, hdr, len, nullptr);
}

int ruk_update_uboot(int fd, char *filename, int)
{
	return update_from_file(fd, filename, FTYPE_BOOTLOADER, ruk_update_uboot_image);
}

int ruk_update_ddr_cfg(int fd, char *filename, int)
{
	return update_from_file(fd, filename, FTYPE_DDR_CONFIG, ruk_update_ddr_cfg_image);
}

int ruk_update_eeprom(int fd, char *filename, int)
{
	return update_from_file(fd, filename, FTYPE_EEPROM, ruk_update_eeprom_image);
}

int ruk_update_ssdfw(int fd, char *filename, int)
{
	return update_from_file(fd, filename, FTYPE_SSD_FW, ruk_update_ssdfw_image);
}
