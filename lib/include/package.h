/*
 * Package file format: a 1024-byte package header followed by five image
 * files at the offsets the header lists (counted from the header's end).
 * Produced by the package builder; read in place. Layout pinned below.
 */
#ifndef PACKAGE_H
#define PACKAGE_H

#include <stddef.h>
#include "tv_types.h"

#define PKG_MAGIC 0xCAFE5B5Bu
#define PKG_HDR_SIZE 1024u
#define PKG_MAJOR 1u
#define PKG_NR_IMAGES 5u
#define PKG_TEXT_LEN 64u
#define PKG_MATRIX_LEN 16u

typedef struct pkg_offset {
	u32_t pkg_offset;  /* from the end of the package header */
	u32_t pkg_length;
} pkg_offset_t;

typedef struct pkg_hdr {
	union {
		struct {
			u32_t pkg_magic;
			char pkg_ver[PKG_TEXT_LEN];
			char pkg_build_ts[PKG_TEXT_LEN];
			u16_t pkg_major;
			u16_t pkg_minor;
			u32_t pkg_count;
			/* board major.minor supported: bit minor of byte major - 1 */
			u8_t pkg_sup_matrix[PKG_MATRIX_LEN];
			u8_t pkg_rsvd1[96];
			u32_t pkg_chksum;
			pkg_offset_t pkg_offset_list[PKG_NR_IMAGES];
		};
		u8_t pkg_rsvd2[PKG_HDR_SIZE];
	};
} pkg_hdr_t;

TV_CHECK_SIZE(pkg_offset_t, 8);
TV_CHECK_OFF(pkg_offset_t, pkg_offset, 0);
TV_CHECK_OFF(pkg_offset_t, pkg_length, 4);
TV_CHECK_SIZE(pkg_hdr_t, 1024);
TV_CHECK_OFF(pkg_hdr_t, pkg_magic, 0);
TV_CHECK_OFF(pkg_hdr_t, pkg_ver, 4);
TV_CHECK_OFF(pkg_hdr_t, pkg_build_ts, 68);
TV_CHECK_OFF(pkg_hdr_t, pkg_major, 132);
TV_CHECK_OFF(pkg_hdr_t, pkg_minor, 134);
TV_CHECK_OFF(pkg_hdr_t, pkg_count, 136);
TV_CHECK_OFF(pkg_hdr_t, pkg_sup_matrix, 140);
TV_CHECK_OFF(pkg_hdr_t, pkg_rsvd1, 156);
TV_CHECK_OFF(pkg_hdr_t, pkg_chksum, 252);
TV_CHECK_OFF(pkg_hdr_t, pkg_offset_list, 256);

#endif /* PACKAGE_H */
