/*
 * Package and image headers (ruk_format.cpp). len is the number of mapped
 * bytes from the header to the end of the file; nothing past it is read.
 */
#ifndef RUK_FORMAT_H
#define RUK_FORMAT_H

#include <stddef.h>
#include "fw_header.h"
#include "package.h"

namespace ruk_internal {

int pkg_hdr_sanity_check(const pkg_hdr_t *pkg, size_t len);
size_t pkg_image_room(const pkg_hdr_t *pkg, int index, size_t len);
fw_hdr_t *pkg_get_image(const pkg_hdr_t *pkg, int index);
int fw_hdr_sanity_check(const fw_hdr_t *hdr, size_t len);
u8_t *fw_hdr_get_file(const fw_hdr_t *file_hdr);
const char *fw_hdr_tostr(int hdr_type);
void ruk_dump_pkg_header(const pkg_hdr_t *hdr);
void ruk_dump_fw_header(const fw_hdr_t *hdr);

}  // namespace ruk_internal

#endif /* RUK_FORMAT_H */
