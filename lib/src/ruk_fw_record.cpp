/*
 * The firmware record and the A/B firmware update. The flash holds two copies
 * of the record; every writer rewrites copy 1 first, then copy 0, so a power
 * cut at any point leaves one valid copy from which the next run repairs the
 * other. A copy is written so that it only becomes valid once complete: its
 * start flag is cleared before the erase (a torn erase cannot leave a valid
 * looking copy), and its end flag is programmed last.
 *
 * Every step that reads or writes several places holds the card's lock
 * across all of them, so no other program reads a record half rewritten or
 * moves the flash window in between. An update holds it from its first card
 * access to its last.
 *
 * Entry 0 is the firmware the boot loader starts at the next reset, entry 1
 * the one to fall back to. A firmware written but not yet started by a
 * reset has never run: a later update before that reset replaces it, so the
 * firmware the card runs stays entry 1 through any number of updates. The
 * replacement goes into the slot neither entry names, so until both copies
 * are rewritten the record still names the firmware it replaces, whole.
 */
#include <assert.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "ruklib.h"
#include "ruk_flash_chip.h"
#include "ruk_format.h"
#include "ruk_fw_record.h"
#include "ruk_guards.h"
#include "ruk_image_check.h"
#include "ruk_image_version.h"
#include "ruk_update.h"
#include "ruk_errno.h"
#include "ruk_component.h"
#include "ruk_log.h"

using namespace ruk_internal;

static constexpr u32_t fw_addr[] = {FW_SLOT0_OFF, FW_SLOT1_OFF, FW_SLOT2_OFF};

int ruk_internal::read_fw_rec(int fd, FW_REC *fw, u32_t start)
{
	ssize_t n = ruk_pflash_read(fd, reinterpret_cast<char *>(fw), sizeof(*fw), start);
	return n == static_cast<ssize_t>(sizeof(*fw)) ? 0 : -1;
}

int ruk_internal::check_fw_rec(const FW_REC *fw)
{
	return fw->rec_start_flag == FW_REC_START_FLAG && fw->rec_end_flag == FW_REC_END_FLAG ? 0 : -1;
}

int ruk_internal::get_fw_rec_state(int fd, FW_REC *fw_rec, int rec_cnt)
{
	assert(rec_cnt == 2);
	card_lock_guard lock(fd);
	if (!lock.held())
		return FW_REC_0_READ_ERR;
	if (read_fw_rec(fd, &fw_rec[0], FW_REC_COPY0_OFF) != 0) {
		log_err("read fw rec 0 wrong\n");
		return FW_REC_0_READ_ERR;
	}
	if (read_fw_rec(fd, &fw_rec[1], FW_REC_COPY1_OFF) != 0) {
		log_err("read fw rec 1 wrong\n");
		return FW_REC_1_READ_ERR;
	}
	bool ok0 = check_fw_rec(&fw_rec[0]) == 0;
	bool ok1 = check_fw_rec(&fw_rec[1]) == 0;
	if (ok0 && ok1)
		return memcmp(&fw_rec[0], &fw_rec[1], sizeof(FW_REC)) == 0 ? FW_REC_OK : FW_REC_MISMATCH;
	if (ok0)
		return FW_REC_1_INVALID;
	if (ok1)
		return FW_REC_0_INVALID;
	return FW_REC_BOTH_INVALID;
}

/*
 * Rewrites one copy: clear its start flag, erase, program everything but
 * the end flag, program the end flag, read back. Until the last step the
 * copy is invalid, so a cut never leaves a partly written copy that checks.
 */
static int program_fw_rec(int fd, const FW_REC *fw, u32_t start)
{
	const char *raw = reinterpret_cast<const char *>(fw);
	static constexpr char cleared[sizeof(fw->rec_start_flag)] = {};
	constexpr u32_t end_off = offsetof(FW_REC, rec_end_flag);
	constexpr u32_t end_len = sizeof(fw->rec_end_flag);
	constexpr u32_t tail_off = end_off + end_len;

	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;

	if (ruk_pflash_write_at(fd, start, 0, cleared, sizeof(cleared)) != 0 ||
	    ruk_pflash_erase_sector(fd, start) != 0 ||
	    ruk_pflash_write_at(fd, start, 0, raw, end_off) != 0 ||
	    ruk_pflash_write_at(fd, start, tail_off, raw + tail_off, sizeof(FW_REC) - tail_off) != 0 ||
	    ruk_pflash_write_at(fd, start, end_off, raw + end_off, end_len) != 0)
		return -1;

	FW_REC back;
	if (read_fw_rec(fd, &back, start) != 0 || memcmp(&back, fw, sizeof(back)) != 0) {
		log_out("program flash: read verify failed\n");
		return -1;
	}
	return 0;
}

int ruk_internal::update_fw_rec(int devfd, const FW_REC *fw, u32_t start)
{
	if (program_fw_rec(devfd, fw, start) != 0) {
		log_err("Write flash failed\n");
		return -1;
	}
	return 0;
}

void ruk_internal::build_default_fw_rec(FW_REC *fw_rec, int cnt)
{
	assert(cnt == 2);
	memset(&fw_rec[0], 0, sizeof(FW_REC));
	fw_rec[0].rec_start_flag = FW_REC_START_FLAG;
	fw_rec[0].rec_end_flag = FW_REC_END_FLAG;
	fw_rec[0].rec_fw_ent[0].fw_addr = FW_SLOT0_OFF;
	fw_rec[0].rec_fw_ent[1].fw_addr = FW_SLOT1_OFF;
	fw_rec[1] = fw_rec[0];
}

static bool ent_free(const FW_ENT *e)
{
	return (e->fw_ctrl_sta & 0x3) == 0;
}

int ruk_internal::get_free_fw_ent_id(const FW_REC *fw)
{
	return ent_free(&fw->rec_fw_ent[0]) ? 0 : 1;
}

static bool ent_named(const FW_ENT *e, const char *ver)
{
	return strncmp(e->fw_ver, ver, FW_VER_LEN) == 0;
}

/*
 * Entry 0 was written after the firmware that runs and has not run: the
 * card runs the version entry 1 names and not the one entry 0 names. When
 * the card cannot tell (its firmware does not answer) or runs neither,
 * entry 0 counts as such only when it is this very image (written by an
 * earlier run of the same update): replacing it then drops nothing.
 */
static bool ent0_never_ran(const FW_REC *fw, const fw_hdr_t *img, const char *running)
{
	const FW_ENT *e0 = &fw->rec_fw_ent[0], *e1 = &fw->rec_fw_ent[1];
	if (ent_free(e0) || ent_free(e1))
		return false;
	if (running && ent_named(e0, running))
		return false;
	if (running && ent_named(e1, running))
		return true;
	return fw_rec_names_image(fw, img);
}

int ruk_internal::fw_ent_for_update(const FW_REC *fw, const fw_hdr_t *img, const char *running)
{
	return ent0_never_ran(fw, img, running) ? 0 : get_free_fw_ent_id(fw);
}

u32_t ruk_internal::get_free_fw_addr(const FW_REC *fw)
{
	if (ent_free(&fw->rec_fw_ent[0]))
		return FW_SLOT0_OFF;
	if (ent_free(&fw->rec_fw_ent[1]))
		return FW_SLOT1_OFF;
	for (u32_t addr : fw_addr)
		if (addr != fw->rec_fw_ent[0].fw_addr && addr != fw->rec_fw_ent[1].fw_addr)
			return addr;
	return 0;
}

void ruk_internal::switch_fw_entry(FW_REC *fw_rec, int cnt)
{
	assert(cnt == 2);
	FW_ENT tmp = fw_rec[0].rec_fw_ent[0];
	fw_rec[0].rec_fw_ent[0] = fw_rec[0].rec_fw_ent[1];
	fw_rec[0].rec_fw_ent[1] = tmp;
	fw_rec[1] = fw_rec[0];
}

/*
 * Writes both copies from the array, copy 1 first; on failure *failed holds
 * the copy that was not written (the other is then not attempted).
 */
int ruk_internal::write_fw_rec_copies(int fd, const FW_REC *fw_rec, int *failed)
{
	*failed = 1;
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	int ret = update_fw_rec(fd, &fw_rec[1], FW_REC_COPY1_OFF);
	if (ret != 0)
		return ret;
	*failed = 0;
	return update_fw_rec(fd, &fw_rec[0], FW_REC_COPY0_OFF);
}

int ruk_internal::normal_fw_update(int fd, const fw_hdr_t *image, int fsize, FW_REC *fw_rec, int cnt,
		     const char *running)
{
	assert(cnt == 2);
	const u8_t *payload = fw_hdr_get_file(image);
	size_t size = static_cast<size_t>(fsize) - FW_HDR_SIZE;
	int fw_ent_id = fw_ent_for_update(&fw_rec[0], image, running);
	/* Both entries used when entry 0 is replaced: the slot is one neither names. */
	u32_t write_addr = get_free_fw_addr(&fw_rec[0]);
	if (write_addr == 0)
		return -1;
	/* The slot and the records that point at it change as one. */
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;

	int ret = pflash_program_image(fd, "firmware", reinterpret_cast<const char *>(payload),
					  size, write_addr);
	if (ret != 0) {
		log_err("write new firmware failed\n");
		return static_cast<int>(ret);
	}

	const fw_hdr_gen_t *g = &image->hdr_gen;
	FW_ENT *e = &fw_rec[0].rec_fw_ent[fw_ent_id];
	e->fw_size = static_cast<u32_t>(size);
	e->fw_addr = write_addr;
	memcpy(e->fw_ver, g->hdr_ver, FW_VER_LEN);
	e->fw_ctrl_sta = 1;
	e->fw_load_addr = g->hdr_ld_addr;
	e->fw_chksum = g->hdr_chksum;
	if (fw_ent_id == 1)
		switch_fw_entry(fw_rec, cnt);
	else
		fw_rec[1] = fw_rec[0];

	int failed = 0;
	int ret2 = write_fw_rec_copies(fd, fw_rec, &failed);
	if (ret2 != 0)
		log_err("update fw record %d failed\n", failed);
	return ret2;
}

int ruk_internal::fw_rec_settle(FW_REC *fw_rec, int state)
{
	switch (state) {
	case FW_REC_MISMATCH:
	case FW_REC_0_INVALID:
		fw_rec[0] = fw_rec[1];
		return 0;
	case FW_REC_1_INVALID:
		fw_rec[1] = fw_rec[0];
		return 1;
	default:
		return -1;
	}
}

int ruk_internal::repair_fw_rec(int fd, FW_REC *fw_rec, int state)
{
	switch (state) {
	case FW_REC_OK:
		return 0;
	case FW_REC_BOTH_INVALID:
		build_default_fw_rec(fw_rec, 2);
		return 0;
	case FW_REC_MISMATCH:
	case FW_REC_0_INVALID:
	case FW_REC_1_INVALID: {
		int copy = fw_rec_settle(fw_rec, state);
		if (update_fw_rec(fd, &fw_rec[copy], copy == 0 ? FW_REC_COPY0_OFF : FW_REC_COPY1_OFF) != 0) {
			log_err("recover fw record %d failed\n", copy);
			return -1;
		}
		return 0;
	}
	default:
		log_err("Read Records Failed\n");
		return -1;
	}
}

/*
 * Brings the copies into agreement before a version text is written into
 * both: a copy left invalid by an interrupted write is restored from the
 * other rather than carried on as it is. Copies that could not be read are
 * never written back; with both copies invalid the text goes into both as
 * they stand (they stay invalid until a firmware update rebuilds them).
 */
int ruk_internal::prepare_fw_rec_for_version(int fd, FW_REC *fw_rec)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	int state = get_fw_rec_state(fd, fw_rec, 2);
	if (state == FW_REC_BOTH_INVALID)
		return 0;
	return repair_fw_rec(fd, fw_rec, state);
}

/* Puts a version text into both elements and writes both copies. */
int ruk_internal::set_fw_rec_version(int fd, FW_REC *fw_rec, size_t field_off, const char *ver, int *failed)
{
	for (int i = 0; i < 2; i++)
		memcpy(reinterpret_cast<char *>(&fw_rec[i]) + field_off, ver, FW_VER_LEN);
	return write_fw_rec_copies(fd, fw_rec, failed);
}

bool ruk_internal::fw_rec_waiting_firmware(const FW_REC *rec, const char *running, char *waiting)
{
	const FW_ENT *e = &rec->rec_fw_ent[0];
	waiting[0] = '\0';
	if (check_fw_rec(rec) != 0 || ent_free(e) || ent_named(e, running))
		return false;
	memcpy(waiting, e->fw_ver, FW_VER_LEN);
	waiting[FW_VER_LEN] = '\0';
	return true;
}

bool ruk_internal::fw_rec_names_image(const FW_REC *rec, const fw_hdr_t *hdr)
{
	const FW_ENT *e = &rec->rec_fw_ent[0];
	const fw_hdr_gen_t *g = &hdr->hdr_gen;
	return check_fw_rec(rec) == 0 && !ent_free(e) && strncmp(e->fw_ver, g->hdr_ver, FW_VER_LEN) == 0 &&
	       e->fw_size == g->hdr_size && e->fw_chksum == g->hdr_chksum &&
	       e->fw_load_addr == g->hdr_ld_addr;
}

/*
 * The row's step has compared the versions. The slot is chosen knowing the
 * running firmware, when the step found out which it is.
 */
int ruk_internal::apply_firmware(image_step *s)
{
	const fw_hdr_gen_t *g = &s->img->hdr_gen;
	if (s->info)
		log_out("Updating firmware to %s, current running version: %.64s\n", g->hdr_ver,
		       s->info->r_fw_ver);
	int fsize = static_cast<int>(g->hdr_size + FW_HDR_SIZE);
	FW_REC fw_rec[2];
	int state = get_fw_rec_state(s->fd, fw_rec, 2);
	int ret = repair_fw_rec(s->fd, fw_rec, state);
	if (ret == 0)
		ret = normal_fw_update(s->fd, s->img, fsize, fw_rec, 2, s->running);
	if (ret != 0) {
		log_out("Firmware update failed!\n");
		return -1;
	}
	log_out("Firmware update successful!\n");
	return 0;
}
