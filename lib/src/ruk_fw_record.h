/*
 * The firmware record: two copies in flash naming the firmware images in
 * their slots and the package and boot loader versions (ruk_fw_record.cpp).
 */
#ifndef RUK_FW_RECORD_H
#define RUK_FW_RECORD_H

#include <stddef.h>
#include "fw_header.h"
#include "ruklib.h"

namespace ruk_internal {

/* Firmware record states. */
enum {
	FW_REC_OK = 0,
	FW_REC_BOTH_INVALID = 1,
	FW_REC_MISMATCH = 2,
	FW_REC_0_INVALID = 3,
	FW_REC_1_INVALID = 4,
	FW_REC_0_READ_ERR = 5,
	FW_REC_1_READ_ERR = 6,
};

int read_fw_rec(int fd, FW_REC *fw, u32_t start);
int check_fw_rec(const FW_REC *fw);
int get_fw_rec_state(int fd, FW_REC *fw_rec, int rec_cnt);
int update_fw_rec(int devfd, const FW_REC *fw, u32_t start);
void build_default_fw_rec(FW_REC *fw_rec, int cnt);
int get_free_fw_ent_id(const FW_REC *fw);
u32_t get_free_fw_addr(const FW_REC *fw);
void switch_fw_entry(FW_REC *fw_rec, int cnt);
/*
 * The entry of element 0 a new firmware image fills: 0 when entry 0 is
 * free or was written but never ran (the firmware that runs, entry 1,
 * stays), else 1, which the switch then makes entry 0. running is the
 * version the card runs, or null when the card did not tell.
 */
int fw_ent_for_update(const FW_REC *fw, const fw_hdr_t *img, const char *running);
int normal_fw_update(int fd, const fw_hdr_t *image, int fsize, FW_REC *fw_rec, int cnt,
		     const char *running);
/*
 * A repair in memory: for a record in state with one copy invalid or the
 * two unequal, puts the winning copy's contents into the other element and
 * gives the copy to write back (0 or 1); -1 (nothing changed) otherwise.
 */
int fw_rec_settle(FW_REC *fw_rec, int state);
int repair_fw_rec(int fd, FW_REC *fw_rec, int state);
int prepare_fw_rec_for_version(int fd, FW_REC *fw_rec);
int write_fw_rec_copies(int fd, const FW_REC *fw_rec, int *failed);
int set_fw_rec_version(int fd, FW_REC *fw_rec, size_t field_off, const char *ver, int *failed);
/*
 * Whether the record copy's newest entry (valid) already names this image:
 * written by an earlier run, waiting for the reset that starts it.
 */
bool fw_rec_names_image(const FW_REC *rec, const fw_hdr_t *hdr);
/*
 * The firmware the record copy's newest entry names when the card runs
 * another (running: its version): written by an update, it starts at the
 * next firmware reset. Its version into waiting (FW_VER_LEN + 1 bytes);
 * false, waiting empty, when the copy is not valid, the entry is free or
 * names the running firmware.
 */
bool fw_rec_waiting_firmware(const FW_REC *rec, const char *running, char *waiting);

}  // namespace ruk_internal

#endif /* RUK_FW_RECORD_H */
