/*
 * Package plans: the package update's steps walked through without writing,
 * so that a caller can tell beforehand what an update would change (and
 * afterwards, that nothing is left to change). The checks, the board test
 * and the version comparisons are the update's own functions; what the
 * update would have written along the way (a repaired record copy, a boot
 * loader version) is carried in a copy of the record for the images after
 * it, as the update would read it back.
 */
#include <stdio.h>
#include <string.h>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruklib_priv.h"

using ruk_internal::log_err;

static void copy_text(char *out, size_t len, const char *in, size_t in_len)
{
	size_t n = strnlen(in, in_len);
	if (n >= len)
		n = len - 1;
	memcpy(out, in, n);
	out[n] = '\0';
}

/* The firmware record as read and as an update's repair would leave it. */
struct record_view {
	FW_REC copy0;     /* copy 0 on the flash */
	FW_REC repaired;  /* the copies after a repair; copy 0 as read when none is valid */
	bool valid;       /* some copy is valid */
	bool repairable;  /* one copy is invalid or they differ: an update rewrites one */
};

static int read_record(int fd, record_view *v)
{
	FW_REC rec[2];
	int state = get_fw_rec_state(fd, rec, 2);
	if (state == FW_REC_0_READ_ERR || state == FW_REC_1_READ_ERR) {
		errno_kept kept;
		log_err("Read Records Failed\n");
		return -1;
	}
	v->copy0 = rec[0];
	v->valid = state != FW_REC_BOTH_INVALID;
	v->repairable = fw_rec_settle(rec, state) >= 0;
	v->repaired = rec[0];
	return 0;
}

static void plan_package_only(const pkg_hdr_t *pkg, bool must_not_interrupt, ruk_pkg_plan_t *plan)
{
	copy_text(plan->pkg_ver, sizeof(plan->pkg_ver), pkg->pkg_ver, PKG_TEXT_LEN);
	memcpy(plan->pkg_boards, pkg->pkg_sup_matrix, sizeof(plan->pkg_boards));
	plan->interruptible = must_not_interrupt ? 0 : 1;
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++) {
		const fw_hdr_gen_t *g = &pkg_get_image(pkg, i)->hdr_gen;
		plan->image[i].type = g->hdr_type;
		copy_text(plan->image[i].version, sizeof(plan->image[i].version), g->hdr_ver, FW_TEXT_LEN);
		plan->image[i].action = RUK_PLAN_APPLY;
	}
}

/*
 * One image in the package's order. The boot loader's step repairs the
 * record before it compares (and writes its version into both copies); the
 * firmware's step finds an image already waiting for its reset in copy 0 as
 * it is on the flash at that point.
 */
static int image_action(const fw_hdr_t *img, const ruk_info_t *info, record_view *rec)
{
	switch (img->hdr_gen.hdr_type) {
	case FTYPE_BOOTLOADER:
		if (rec->repairable)
			rec->copy0 = rec->repaired;
		if (image_is_current(img, nullptr, &rec->repaired))
			return RUK_PLAN_CURRENT;
		memcpy(rec->repaired.rec_uboot_ver, img->hdr_gen.hdr_ver, FW_VER_LEN);
		rec->copy0 = rec->repaired;
		return RUK_PLAN_APPLY;
	case FTYPE_FIRMWARE:
		if (image_is_current(img, info, nullptr))
			return RUK_PLAN_CURRENT;
		return fw_rec_names_image(&rec->copy0, img) ? RUK_PLAN_RESET_PENDING : RUK_PLAN_APPLY;
	default:
		return image_is_current(img, info, nullptr) ? RUK_PLAN_CURRENT : RUK_PLAN_APPLY;
	}
}

int ruk_plan_package(int fd, const char *filename, ruk_pkg_plan_t *plan)
{
	memset(plan, 0, sizeof(*plan));
	mapped_file file;
	if (file.map(filename) != 0)
		return -1;
	const pkg_hdr_t *pkg = static_cast<const pkg_hdr_t *>(file.data);
	size_t len = static_cast<size_t>(file.size);
	bool must_not_interrupt = false;
	if (pkg_hdr_sanity_check(pkg, len) != 0 || pkg_check_whole(pkg, len, &must_not_interrupt) != 0)
		return -1;
	plan_package_only(pkg, must_not_interrupt, plan);
	if (fd < 0)
		return 0;

	card_lock_guard lock(fd);
	if (!lock.held()) {
		plan->busy = 1;
		return update_card_busy();
	}
	ruk_info_t info;
	if (ruk_get_info(fd, &info) != 0) {
		log_err("Failed to get dev info. Cannot update\n");
		return -1;
	}
	int known = ruk_read_board_id(fd, &plan->board_major, &plan->board_minor);
	if (known < 0)
		return -1;  /* the update fails there too */
	if (known == 0) {
		plan->board_known = 1;
		plan->compatible = pkg_supports_board(pkg, plan->board_major, plan->board_minor);
	}
	record_view rec;
	if (read_record(fd, &rec) != 0)
		return -1;
	if (rec.valid)
		copy_text(plan->card_pkg_ver, sizeof(plan->card_pkg_ver), rec.repaired.rec_pkg_ver,
			  FW_VER_LEN);

	bool has_bootloader = false;
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++) {
		const fw_hdr_t *img = pkg_get_image(pkg, i);
		ruk_plan_image_t *pi = &plan->image[i];
		card_version_text(pi->type, &info, &rec.repaired, pi->card, sizeof(pi->card));
		has_bootloader |= pi->type == FTYPE_BOOTLOADER;
		pi->action = image_action(img, &info, &rec);
		if (pi->action == RUK_PLAN_APPLY)
			plan->changes++;
	}
	plan->record_repair = rec.repairable && (has_bootloader || plan->changes > 0);
	return 0;
}

int ruk_get_rec_versions(int fd, char *pkg_ver, char *uboot_ver)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	record_view rec;
	if (read_record(fd, &rec) != 0)
		return -1;
	if (!rec.valid)
		return RUK_RECORD_INVALID;
	copy_text(pkg_ver, FW_VER_LEN + 1, rec.repaired.rec_pkg_ver, FW_VER_LEN);
	copy_text(uboot_ver, FW_VER_LEN + 1, rec.repaired.rec_uboot_ver, FW_VER_LEN);
	return 0;
}
