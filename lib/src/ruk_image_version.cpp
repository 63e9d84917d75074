/*
 * Whether a card already has an image's version. The image operations skip
 * an image on this answer and the package plan reports it, so the two can
 * never disagree about what an update would write. The boot loader's
 * version is the one the firmware record keeps; the others are what the
 * running firmware reports, which changes only at its next reset.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "ruklib.h"
#include "ruk_image_version.h"

using namespace ruk_internal;

/* A version text read as an unsigned decimal number; no digits reads 0. */
static bool same_number(const char *ver, u8_t card)
{
	return strtoul(ver, nullptr, 10) == card;
}

/* The SSD firmware version is 8 bytes, not terminated when all are used. */
static void ssd_version(const ruk_info_t *info, char *out)
{
	memcpy(out, info->r_ssd_fw_ver, sizeof(info->r_ssd_fw_ver));
	out[sizeof(info->r_ssd_fw_ver)] = '\0';
}

bool ruk_internal::image_is_current(const fw_hdr_t *hdr, const ruk_info_t *info, const FW_REC *rec)
{
	const char *ver = hdr->hdr_gen.hdr_ver;
	switch (hdr->hdr_gen.hdr_type) {
	case FTYPE_BOOTLOADER:
		return rec && strncmp(ver, rec->rec_uboot_ver, FW_VER_LEN) == 0;
	case FTYPE_DDR_CONFIG:
		return info && same_number(ver, info->r_ddr_cfg_ver);
	case FTYPE_EEPROM:
		return info && same_number(ver, info->r_eeprom_ver);
	case FTYPE_FIRMWARE:
		return info && strncmp(ver, info->r_fw_ver, FW_VER_LEN) == 0;
	case FTYPE_SSD_FW: {
		if (!info)
			return false;
		char card[sizeof(info->r_ssd_fw_ver) + 1];
		ssd_version(info, card);
		return strcmp(ver, card) == 0;
	}
	default:
		return false;
	}
}

void ruk_internal::card_version_text(u32_t type, const ruk_info_t *info, const FW_REC *rec, char *out, size_t len)
{
	char text[FW_VER_LEN + 1] = "";
	switch (type) {
	case FTYPE_BOOTLOADER:
		if (rec)
			memcpy(text, rec->rec_uboot_ver, FW_VER_LEN);
		break;
	case FTYPE_DDR_CONFIG:
		snprintf(text, sizeof(text), "%u", info->r_ddr_cfg_ver);
		break;
	case FTYPE_EEPROM:
		snprintf(text, sizeof(text), "%u", info->r_eeprom_ver);
		break;
	case FTYPE_FIRMWARE:
		memcpy(text, info->r_fw_ver, FW_VER_LEN);
		break;
	case FTYPE_SSD_FW:
		ssd_version(info, text);
		break;
	default:
		break;
	}
	snprintf(out, len, "%s", text);
}
