/*
 * Image file format: a 4096-byte image header followed by hdr_size bytes of
 * payload. Produced by the package builder; the tools only read it, in place,
 * from a read-only mapping. Little-endian, layout pinned below.
 */
#ifndef FW_HEADER_H
#define FW_HEADER_H

#include <stddef.h>
#include "tv_types.h"

#define FW_HDR_MAGIC 0x5ACAFE5Au
#define FW_HDR_SIZE 4096u
#define FW_HDR_GEN_SIZE 512u
#define FW_TEXT_LEN 64u

/* Image types; the order is the on-file value. */
enum {
	FTYPE_BOOTLOADER = 0,
	FTYPE_DDR_CONFIG = 1,
	FTYPE_EEPROM = 2,
	FTYPE_FIRMWARE = 3,
	FTYPE_SSD_FW = 4,
	FTYPE_MAX = 5,
};

/*
 * Packed (the layout is unchanged, every field already sits at its natural
 * offset) so that a header at any offset of a package file is read safely.
 */
typedef struct __attribute__((packed)) fw_hdr_gen {
	u32_t hdr_magic;
	u32_t hdr_file_fmt_ver;
	char hdr_ver[FW_TEXT_LEN];
	char hdr_build_ts[FW_TEXT_LEN];
	u32_t hdr_size;           /* payload bytes after the 4096-byte header */
	u32_t hdr_type;           /* FTYPE_* */
	u32_t hdr_interruptible;  /* 0: must not be interrupted */
	u32_t hdr_chksum;
	u32_t hdr_ld_addr;        /* flash offset of boot loader / DDR config */
	u8_t hdr_rsvd[352];
	u32_t hdr_magic2;
} fw_hdr_gen_t;

typedef struct __attribute__((packed)) fw_hdr {
	fw_hdr_gen_t hdr_gen;
	u8_t hdr_rsvd[3580];
	u32_t hdr_magic3;
} fw_hdr_t;

TV_CHECK_SIZE(fw_hdr_gen_t, 512);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_magic, 0);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_file_fmt_ver, 4);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_ver, 8);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_build_ts, 72);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_size, 136);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_type, 140);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_interruptible, 144);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_chksum, 148);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_ld_addr, 152);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_rsvd, 156);
TV_CHECK_OFF(fw_hdr_gen_t, hdr_magic2, 508);
TV_CHECK_SIZE(fw_hdr_t, 4096);
TV_CHECK_OFF(fw_hdr_t, hdr_gen, 0);
TV_CHECK_OFF(fw_hdr_t, hdr_rsvd, 512);
TV_CHECK_OFF(fw_hdr_t, hdr_magic3, 4092);

#endif /* FW_HEADER_H */
