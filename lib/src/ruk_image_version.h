/* The card's versions against an image's (the component table, ruk_component.cpp). */
#ifndef RUK_IMAGE_VERSION_H
#define RUK_IMAGE_VERSION_H

#include <stddef.h>
#include "fw_header.h"
#include "ruklib.h"

namespace ruk_internal {

/*
 * Whether the card already has this image's version, the one comparison
 * every update and the package plan make: the boot loader against the
 * firmware record (rec), the others against the device information (info).
 * Without the one it needs, an image is never current.
 */
bool image_is_current(const fw_hdr_t *hdr, const ruk_info_t *info, const FW_REC *rec);
/* The card's version of a component of this type as text, for reports. */
void card_version_text(u32_t type, const ruk_info_t *info, const FW_REC *rec, char *out, size_t len);

}  // namespace ruk_internal

#endif /* RUK_IMAGE_VERSION_H */
