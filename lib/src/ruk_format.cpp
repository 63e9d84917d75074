/*
 * Checks on package and image files, access to the images inside a package,
 * type names and the two diagnostic header dumps. The headers are read in
 * place from a mapping of the file; each check is given the number of mapped
 * bytes from the header on, and refuses a header whose offsets, payload size
 * or text fields would reach past them.
 */
#include <assert.h>
#include <stdio.h>
#include <string.h>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruk_format.h"

using namespace ruk_internal;

using ruk_internal::log_err;

static bool text_terminated(const char *text, size_t len)
{
	return memchr(text, '\0', len) != nullptr;
}

int ruk_internal::pkg_hdr_sanity_check(const pkg_hdr_t *pkg, size_t len)
{
	if (len < sizeof(pkg_hdr_t)) {
		log_err("Package file too short (%zu bytes)\n", len);
		return -1;
	}
	if (pkg->pkg_magic != PKG_MAGIC) {
		log_err("Cannot recognize the file format\n");
		return -1;
	}
	if (pkg->pkg_major != PKG_MAJOR) {
		log_err("Package major version not match.\n");
		return -1;
	}
	if (pkg->pkg_count != PKG_NR_IMAGES) {
		log_err("images count not matched %d, %d\n", pkg->pkg_count, PKG_NR_IMAGES);
		return -1;
	}
	if (!text_terminated(pkg->pkg_ver, PKG_TEXT_LEN) ||
	    !text_terminated(pkg->pkg_build_ts, PKG_TEXT_LEN)) {
		log_err("Package header text field not terminated\n");
		return -1;
	}
	for (u32_t i = 0; i < PKG_NR_IMAGES; i++) {
		u64_t start = PKG_HDR_SIZE + static_cast<u64_t>(pkg->pkg_offset_list[i].pkg_offset);
		if (start + FW_HDR_SIZE > len) {
			log_err("Package image %u lies beyond the end of the file\n", i);
			return -1;
		}
	}
	return 0;
}

/* Bytes of the package mapping from image index's header to the end. */
size_t ruk_internal::pkg_image_room(const pkg_hdr_t *pkg, int index, size_t len)
{
	size_t start = PKG_HDR_SIZE + pkg->pkg_offset_list[index].pkg_offset;
	return start < len ? len - start : 0;
}

fw_hdr_t *ruk_internal::pkg_get_image(const pkg_hdr_t *pkg, int index)
{
	assert(index >= 0 && static_cast<u32_t>(index) < pkg->pkg_count);
	const u8_t *base = reinterpret_cast<const u8_t *>(pkg);
	return const_cast<fw_hdr_t *>(reinterpret_cast<const fw_hdr_t *>(
		base + PKG_HDR_SIZE + pkg->pkg_offset_list[index].pkg_offset));
}

int ruk_internal::fw_hdr_sanity_check(const fw_hdr_t *hdr, size_t len)
{
	if (len < sizeof(fw_hdr_t)) {
		log_err("Image file too short (%zu bytes)\n", len);
		return -1;
	}
	const fw_hdr_gen_t *g = &hdr->hdr_gen;
	if (g->hdr_magic != FW_HDR_MAGIC || g->hdr_magic2 != FW_HDR_MAGIC ||
	    hdr->hdr_magic3 != FW_HDR_MAGIC) {
		log_err("image magic mismatch\n");
		return -1;
	}
	if (g->hdr_size > len - FW_HDR_SIZE) {
		log_err("Image payload of %u bytes runs past the end of the file\n",
			g->hdr_size);
		return -1;
	}
	if (!text_terminated(g->hdr_ver, FW_TEXT_LEN) ||
	    !text_terminated(g->hdr_build_ts, FW_TEXT_LEN)) {
		log_err("Image header text field not terminated\n");
		return -1;
	}
	return 0;
}

u8_t *ruk_internal::fw_hdr_get_file(const fw_hdr_t *file_hdr)
{
	return const_cast<u8_t *>(reinterpret_cast<const u8_t *>(file_hdr) + FW_HDR_SIZE);
}

static constexpr const char *g_ftype_names[FTYPE_MAX] = {
	"bootloader", "ddr_config", "eeprom", "firmware", "ssd_fw",
};

const char *ruk_internal::fw_hdr_tostr(int hdr_type)
{
	if (hdr_type < 0 || hdr_type >= FTYPE_MAX)
		return "file_type_error";
	return g_ftype_names[hdr_type];
}

/* Text fields are printed bounded: a dump never reads past its field. */
void ruk_internal::ruk_dump_pkg_header(const pkg_hdr_t *hdr)
{
	log_err("Header:\n");
	log_err("\tmagic    : %08X\n", hdr->pkg_magic);
	log_err("\tver      : %.64s\n", hdr->pkg_ver);
	log_err("\tbuild ts : %.64s\n", hdr->pkg_build_ts);
	log_err("\tcount    : %u\n", hdr->pkg_count);
	log_err("\tcksm     : %08X\n", hdr->pkg_chksum);
	log_err("\n");
	for (u32_t i = 0; i < PKG_NR_IMAGES; i++)
		log_err("\toffset 0x%x, length %u\n", hdr->pkg_offset_list[i].pkg_offset,
			hdr->pkg_offset_list[i].pkg_length);
}

void ruk_internal::ruk_dump_fw_header(const fw_hdr_t *hdr)
{
	const fw_hdr_gen_t *g = &hdr->hdr_gen;
	log_err("Header:\n");
	log_err("\tmagic    : %08X\n", g->hdr_magic);
	log_err("\tformat   : %u\n", g->hdr_file_fmt_ver);
	log_err("\tver      : %.64s\n", g->hdr_ver);
	log_err("\tbuild ts : %.64s\n", g->hdr_build_ts);
	log_err("\tsize     : %u\n", g->hdr_size);
	log_err("\ttype     : %u\n", g->hdr_type);
	log_err("\tint      : %u\n", g->hdr_interruptible);
	log_err("\tcksm     : %08X\n", g->hdr_chksum);
	log_err("\tladd     : %08X\n", g->hdr_ld_addr);
	log_err("\tmagic2   : %08X\n", g->hdr_magic2);
	log_err("\tmagic3   : %08X\n", hdr->hdr_magic3);
}
