/*
 * Checks an image or a whole package passes before anything is written
 * (ruk_image_check.cpp). len is the number of mapped bytes from the header
 * on.
 */
#ifndef RUK_IMAGE_CHECK_H
#define RUK_IMAGE_CHECK_H

#include <stddef.h>
#include "fw_header.h"
#include "package.h"

namespace ruk_internal {

int fw_image_fits_slot(const fw_hdr_t *hdr);
/*
 * The header check every image operation starts with: 0, or -1 after the
 * check's own message and "Error in checking package checksum".
 */
int image_header_ok(const fw_hdr_t *hdr, size_t len);
/*
 * Whether a boot loader or DDR configuration image may be programmed where
 * it says: from the start of a sector, inside the flash, clear of the
 * firmware slots, the records and the VPD and serial-number sectors. 1 or
 * 0 after a message on standard error.
 */
int flash_image_region_ok(const fw_hdr_t *hdr);
/*
 * Whether a file given for one component holds a sound image of that type:
 * 1; -1 after the header check's messages; 0 after "Not a ... image".
 */
int image_type_is(const fw_hdr_t *hdr, size_t len, u32_t type);
/* Whether an EEPROM image fits the EEPROM; 1, or 0 after a message. */
int eeprom_image_fits(const fw_hdr_t *hdr);
/* The flash bytes [first, end) an image of a flash component takes. */
void flash_image_region(const fw_hdr_t *hdr, u64_t *first, u64_t *end);
/*
 * The whole package checked before anything is written: every image's
 * header, type, size and region, image list entries that overlap, more
 * than one firmware image, flash images whose regions overlap. 0, or -1 after the messages; *must_not_interrupt
 * tells whether an image asks not to be interrupted.
 */
int pkg_check_whole(const pkg_hdr_t *pkg, size_t len, bool *must_not_interrupt);

}  // namespace ruk_internal

#endif /* RUK_IMAGE_CHECK_H */
