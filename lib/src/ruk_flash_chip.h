/*
 * The card's parallel NOR flash: its sizes, the chip's command set and the
 * sector steps of ruk_flash.cpp.
 */
#ifndef RUK_FLASH_CHIP_H
#define RUK_FLASH_CHIP_H

#include <stddef.h>
#include <sys/types.h>
#include "tv_types.h"

/* Erase unit and window selection unit of the parallel flash. */
#define RUK_FLASH_SECTOR_SIZE 65536u
/*
 * Size of the card's NOR flash: 8 MiB, the smallest chip that holds the
 * flash map (the serial-number area ends at 0x700000). Component images
 * must end inside it.
 */
#define RUK_FLASH_SIZE 0x800000u

/* Status bits while the chip is busy: DQ6 toggles, DQ5 flags a time-out. */
#define FLG_TOGGLE 0x40u
#define FLG_TIMEOUT 0x20u

namespace ruk_internal {

/* Command set of the byte-wide NOR flash chip. */
enum {
	CMD_ADDR1 = 0xAAA,      /* first and third unlock cycle */
	CMD_ADDR2 = 0x555,      /* second unlock cycle */
	CMD_WRITE1 = 0xAA,
	CMD_WRITE2 = 0x55,
	CMD_WRITE3 = 0xA0,      /* then the data byte at its own address */
	CMD_ERASE1 = 0xAA,
	CMD_ERASE2 = 0x55,
	CMD_ERASE3 = 0x80,
	CMD_ERASE4 = 0xAA,
	CMD_ERASE5 = 0x55,
	CMD_ERASE_CODE = 0x30,  /* sector erase, at the sector's own address */
	FLG_ERASE_DONE = 0xFF,  /* an erased byte */
	CMD_RESET = 0xF0,       /* back to read mode */
};

/* An image written into flash, its progress shown under the name what. */
size_t pflash_program_image(int fd, const char *what, const char *bufr, size_t size, off_t offset);

int ruk_pflash_sector_size(char *addr, u32_t offset);
int tvf_check_status(char *addr);
int ruk_map_flash(int devfd, char **addr, u32_t offset);
void ruk_unmap_flash(char *addr);
ssize_t ruk_pflash_write_sect(int fd, const char *buf, size_t count, off_t offset);
int ruk_pflash_erase_sector(int fd, off_t offset);
int ruk_pflash_write_at(int fd, off_t offset, u32_t win_off, const char *buf, u32_t count);

}  // namespace ruk_internal

#endif /* RUK_FLASH_CHIP_H */
