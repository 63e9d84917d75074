/*
 * Where an image may go, and whether a package is sound as a whole: checks
 * that read only the image and package headers, never the card, so that
 * every refusal comes before the first write (and the fuzz target can run
 * them on any bytes). Messages go to standard error.
 */
#include <stdio.h>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruk_flash_chip.h"
#include "ruk_format.h"
#include "ruk_image_check.h"

using namespace ruk_internal;

using ruk_internal::log_err;

/* Firmware slots are at least this long; a payload must fit any of them. */
static constexpr u32_t FW_SLOT_MIN_ROOM = FW_SLOT1_OFF - FW_SLOT0_OFF;
static_assert(FW_SLOT2_OFF - FW_SLOT1_OFF >= FW_SLOT_MIN_ROOM, "slot 1 room");
static_assert(FW_REC_COPY0_OFF - FW_SLOT2_OFF >= FW_SLOT_MIN_ROOM, "slot 2 room");

/* Flash that component images must never reach: firmware slots and records,
 * and the VPD and serial-number sectors. */
struct flash_region {
	u32_t first;
	u32_t end;  /* exclusive */
};
static constexpr flash_region g_reserved[] = {
	{FW_SLOT0_OFF, FW_REC_COPY1_OFF + RUK_FLASH_SECTOR_SIZE},
	{RUK_VPD_V2_FLASH_OFF, RUK_SERIAL_FLASH_OFF + RUK_FLASH_SECTOR_SIZE},
};

/*
 * Programming erases whole sectors from the load address on, so the region
 * an image takes is its payload rounded up to the sector.
 */
void ruk_internal::flash_image_region(const fw_hdr_t *hdr, u64_t *first, u64_t *end)
{
	u64_t size = hdr->hdr_gen.hdr_size;
	*first = hdr->hdr_gen.hdr_ld_addr;
	*end = *first + (size + RUK_FLASH_SECTOR_SIZE - 1) / RUK_FLASH_SECTOR_SIZE *
				RUK_FLASH_SECTOR_SIZE;
}

int ruk_internal::flash_image_region_ok(const fw_hdr_t *hdr)
{
	u64_t first, end;
	flash_image_region(hdr, &first, &end);
	if (hdr->hdr_gen.hdr_size == 0)
		return 1;  /* programs nothing */
	/* A program starting inside a sector would fail after earlier images were written. */
	if (first % RUK_FLASH_SECTOR_SIZE != 0) {
		log_err("Image load address 0x%X is not the start of a flash sector\n",
			hdr->hdr_gen.hdr_ld_addr);
		return 0;
	}
	if (end > RUK_FLASH_SIZE) {
		log_err("Image at flash offset 0x%X (%u bytes) reaches past the end of the "
			"flash (0x%X bytes)\n",
			hdr->hdr_gen.hdr_ld_addr, hdr->hdr_gen.hdr_size, RUK_FLASH_SIZE);
		return 0;
	}
	for (const flash_region &r : g_reserved) {
		if (first < r.end && end > r.first) {
			log_err("Image at flash offset 0x%X (%u bytes) would overwrite "
				"firmware or VPD sectors\n",
				hdr->hdr_gen.hdr_ld_addr, hdr->hdr_gen.hdr_size);
			return 0;
		}
	}
	return 1;
}

int ruk_internal::eeprom_image_fits(const fw_hdr_t *hdr)
{
	if (hdr->hdr_gen.hdr_size > RUK_EEPROM_SIZE) {
		log_err("EEPROM image of %u bytes does not fit the EEPROM (%u bytes)\n",
			hdr->hdr_gen.hdr_size, RUK_EEPROM_SIZE);
		return 0;
	}
	return 1;
}

/* A firmware payload must fit whichever slot the rotation picks. */
int ruk_internal::fw_image_fits_slot(const fw_hdr_t *hdr)
{
	if (hdr->hdr_gen.hdr_size > FW_SLOT_MIN_ROOM) {
		log_err("Firmware image of %u bytes does not fit a firmware slot (%u bytes)\n",
			hdr->hdr_gen.hdr_size, FW_SLOT_MIN_ROOM);
		return 0;
	}
	return 1;
}

int ruk_internal::image_header_ok(const fw_hdr_t *hdr, size_t len)
{
	if (fw_hdr_sanity_check(hdr, len) != 0) {
		log_err("Error in checking package checksum\n");
		return -1;
	}
	return 0;
}

/* One image on its own: header, type, and what its type allows. */
static int check_image_alone(const fw_hdr_t *img, size_t room)
{
	if (image_header_ok(img, room) != 0)
		return -1;
	switch (img->hdr_gen.hdr_type) {
	case FTYPE_BOOTLOADER:
	case FTYPE_DDR_CONFIG:
		return flash_image_region_ok(img) ? 0 : -1;
	case FTYPE_FIRMWARE:
		return fw_image_fits_slot(img) ? 0 : -1;
	case FTYPE_EEPROM:
		return eeprom_image_fits(img) ? 0 : -1;
	case FTYPE_SSD_FW:
		return 0;
	default:
		/* The words of a failed apply, said before anything is applied. */
		log_err("Invalid image type %d\n", static_cast<int>(img->hdr_gen.hdr_type));
		log_err("Update failed, Cannot continue.\n");
		return -1;
	}
}

/* The package bytes image index takes: its header and payload. */
static void file_range(const pkg_hdr_t *pkg, int index, u64_t *first, u64_t *end)
{
	*first = PKG_HDR_SIZE + u64_t{pkg->pkg_offset_list[index].pkg_offset};
	*end = *first + FW_HDR_SIZE + pkg_get_image(pkg, index)->hdr_gen.hdr_size;
}

/*
 * Pairs of list entries that share bytes of the file: one image named
 * twice, or one running into the next.
 */
static int check_pairs(const pkg_hdr_t *pkg)
{
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++) {
		for (int j = i + 1; j < static_cast<int>(PKG_NR_IMAGES); j++) {
			u64_t a0, a1, b0, b1;
			file_range(pkg, i, &a0, &a1);
			file_range(pkg, j, &b0, &b1);
			if (a0 < b1 && b0 < a1) {
				log_err("Package images %d and %d overlap\n", i, j);
				return -1;
			}
		}
	}
	return 0;
}

static bool programs_flash(const fw_hdr_t *img)
{
	u32_t type = img->hdr_gen.hdr_type;
	return type == FTYPE_BOOTLOADER || type == FTYPE_DDR_CONFIG;
}

/*
 * Pairs of flash images whose regions meet: the later one would program
 * over what the earlier one wrote, whatever their types, and the version
 * comparison cannot tell (it asks the card about each type on its own).
 */
static int check_flash_map(const pkg_hdr_t *pkg)
{
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++) {
		const fw_hdr_t *a = pkg_get_image(pkg, i);
		if (!programs_flash(a))
			continue;
		for (int j = i + 1; j < static_cast<int>(PKG_NR_IMAGES); j++) {
			const fw_hdr_t *b = pkg_get_image(pkg, j);
			if (!programs_flash(b))
				continue;
			u64_t a0, a1, b0, b1;
			flash_image_region(a, &a0, &a1);
			flash_image_region(b, &b0, &b1);
			if (a0 < b1 && b0 < a1) {
				log_err("Package images %d and %d overlap in flash at offset 0x%llX\n",
					i, j, static_cast<unsigned long long>(a0 > b0 ? a0 : b0));
				return -1;
			}
		}
	}
	return 0;
}

int ruk_internal::pkg_check_whole(const pkg_hdr_t *pkg, size_t len, bool *must_not_interrupt)
{
	*must_not_interrupt = false;
	int firmware = 0;
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++) {
		const fw_hdr_t *img = pkg_get_image(pkg, i);
		if (check_image_alone(img, pkg_image_room(pkg, i, len)) != 0)
			return -1;
		if (img->hdr_gen.hdr_type == FTYPE_FIRMWARE)
			firmware++;
		if (img->hdr_gen.hdr_interruptible == 0)
			*must_not_interrupt = true;
	}
	/*
	 * A second firmware image would go into the slot after the first and
	 * push the running firmware out of the record.
	 */
	if (firmware > 1) {
		log_err("Package holds %d firmware images; a card takes one at a time\n",
			firmware);
		return -1;
	}
	if (check_pairs(pkg) != 0)
		return -1;
	return check_flash_map(pkg);
}

int ruk_internal::image_type_is(const fw_hdr_t *hdr, size_t len, u32_t type)
{
	if (image_header_ok(hdr, len) != 0)
		return -1;
	if (hdr->hdr_gen.hdr_type != type) {
		log_err("Not a %s image (image type: %s)\n", fw_hdr_tostr(static_cast<int>(type)),
			fw_hdr_tostr(static_cast<int>(hdr->hdr_gen.hdr_type)));
		return 0;
	}
	return 1;
}
