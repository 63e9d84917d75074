/*
 * Fuzz target: the package and image checks over arbitrary file contents,
 * the whole-package check included. The input stands for a whole mapped
 * file; every check is given the mapped length and must never read past it,
 * whatever the header claims.
 */
#include <stdint.h>
#include <string.h>
#include <vector>
#include "ruklib.h"
#include "ruk_format.h"
#include "ruk_image_check.h"

using namespace ruk_internal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	/* A mapping starts page-aligned; keep the copy exactly as long as the input. */
	std::vector<uint64_t> aligned((size + 7) / 8);
	uint8_t *file = reinterpret_cast<uint8_t *>(aligned.data());
	if (size)
		memcpy(file, data, size);
	std::vector<uint8_t> exact(file, file + size);

	const auto *img = reinterpret_cast<const fw_hdr_t *>(exact.data());
	if (fw_hdr_sanity_check(img, size) == 0) {
		(void)fw_hdr_tostr(static_cast<int>(img->hdr_gen.hdr_type));
		(void)flash_image_region_ok(img);
		(void)eeprom_image_fits(img);
		(void)fw_image_fits_slot(img);
	}

	const auto *pkg = reinterpret_cast<const pkg_hdr_t *>(exact.data());
	if (pkg_hdr_sanity_check(pkg, size) != 0)
		return 0;
	bool must_not_interrupt = false;
	(void)pkg_check_whole(pkg, size, &must_not_interrupt);
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++) {
		const fw_hdr_t *h = pkg_get_image(pkg, i);
		if (fw_hdr_sanity_check(h, pkg_image_room(pkg, i, size)) != 0)
			continue;
		/* A checked image's payload lies inside the file: touch its last byte. */
		const u8_t *payload = fw_hdr_get_file(h);
		volatile u8_t last = h->hdr_gen.hdr_size ? payload[h->hdr_gen.hdr_size - 1] : 0;
		(void)last;
	}
	return 0;
}

/* The checks say their refusals through the log sink: drop them. */
static void quiet(void *, int, const char *) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	ruk_set_log_fn(quiet, nullptr);
	return 0;
}
