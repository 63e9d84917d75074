/*
 * Package plans: what a package update would change, found without writing.
 * The update itself runs this plan (plan_images) under the same hold of the
 * card's lock and applies just the images it marks, so the two cannot
 * disagree. What the update writes along the way (a repaired record copy,
 * a boot loader version) is carried in a copy of the record for the images
 * after it, as the update reads it back.
 */
#include <stdio.h>
#include <string.h>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruk_errno_guard.h"
#include "ruk_format.h"
#include "ruk_fw_record.h"
#include "ruk_guards.h"
#include "ruk_image_check.h"
#include "ruk_image_version.h"
#include "ruk_update.h"
#include "ruk_errno.h"
#include "ruk_component.h"

using namespace ruk_internal;

using ruk_internal::log_err;

static void copy_text(char *out, size_t len, const char *in, size_t in_len)
{
	size_t n = strnlen(in, in_len);
	if (n >= len)
		n = len - 1;
	memcpy(out, in, n);
	out[n] = '\0';
}

/*
 * The matrix covers majors 1 to 16 and minors 0 to 7; any other revision
 * (0.0 from a record programmed without one, say) is not supported.
 */
bool ruk_internal::pkg_supports_board(const pkg_hdr_t *pkg, int major, int minor)
{
	return major >= 1 && major <= static_cast<int>(PKG_MATRIX_LEN) && minor >= 0 && minor <= 7 &&
	       (pkg->pkg_sup_matrix[major - 1] >> minor & 1) != 0;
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
 * One image in the package's order. A component whose version the record
 * keeps (the boot loader) has the record repaired before it compares, and
 * writes its version into both copies; the firmware's step finds an image
 * already waiting for its reset in copy 0 as it is on the flash at that
 * point. Without device information the images that need it are skipped
 * and the others applied without a comparison.
 */
static int image_action(const fw_hdr_t *img, const ruk_info_t *info, record_view *rec)
{
	const component *c = component_for(img->hdr_gen.hdr_type);
	if (!info && c->skipped)
		return PLAN_SKIP;
	if (!c->record_field) {
		if (image_is_current(img, info, nullptr))
			return RUK_PLAN_CURRENT;
		return c->waits_for_reset && info && fw_rec_names_image(&rec->copy0, img)
			       ? RUK_PLAN_RESET_PENDING
			       : RUK_PLAN_APPLY;
	}
	if (rec->repairable)
		rec->copy0 = rec->repaired;
	if (image_is_current(img, nullptr, &rec->repaired))
		return RUK_PLAN_CURRENT;
	memcpy(reinterpret_cast<char *>(&rec->repaired) + c->record_field, img->hdr_gen.hdr_ver,
	       FW_VER_LEN);
	rec->copy0 = rec->repaired;
	return RUK_PLAN_APPLY;
}

int ruk_internal::plan_images(int fd, const pkg_hdr_t *pkg, const ruk_info_t *info,
			      ruk_pkg_plan_t *plan)
{
	record_view rec;
	if (read_record(fd, &rec) != 0)
		return -1;
	if (rec.valid)
		copy_text(plan->card_pkg_ver, sizeof(plan->card_pkg_ver), rec.repaired.rec_pkg_ver,
			  FW_VER_LEN);

	bool keeps_version = false;
	plan->changes = 0;
	for (int i = 0; i < static_cast<int>(PKG_NR_IMAGES); i++) {
		const fw_hdr_t *img = pkg_get_image(pkg, i);
		ruk_plan_image_t *pi = &plan->image[i];
		pi->type = img->hdr_gen.hdr_type;
		card_version_text(pi->type, info, &rec.repaired, pi->card, sizeof(pi->card));
		pi->older = version_older(pi->type, img->hdr_gen.hdr_ver, pi->card);
		keeps_version |= component_for(pi->type)->record_field != 0;
		pi->action = image_action(img, info, &rec);
		if (pi->action == RUK_PLAN_APPLY)
			plan->changes++;
	}
	/*
	 * A step for a version the record keeps repairs it whatever it finds,
	 * and so does the package version written after any change.
	 */
	plan->record_repair = rec.repairable && (keeps_version || plan->changes > 0);
	return 0;
}

static int plan_package(int fd, const char *filename, ruk_pkg_plan_t *plan)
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
		plan->busy = errno == ETIME;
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
	return plan_images(fd, pkg, &info, plan);
}

int ruk_plan_package(int fd, const char *filename, ruk_pkg_plan_t *plan)
{
	errno = 0;
	return ruk_internal::public_result_or(plan_package(fd, filename, plan), EINVAL);
}

int ruk_get_rec_versions(int fd, char *pkg_ver, char *uboot_ver)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return ruk_internal::fail_errno();
	record_view rec;
	if (read_record(fd, &rec) != 0)
		return ruk_internal::fail_errno();
	if (!rec.valid)
		return RUK_RECORD_INVALID;
	copy_text(pkg_ver, FW_VER_LEN + 1, rec.repaired.rec_pkg_ver, FW_VER_LEN);
	copy_text(uboot_ver, FW_VER_LEN + 1, rec.repaired.rec_uboot_ver, FW_VER_LEN);
	return 0;
}

int ruk_get_reset_pending(int fd, const char *running, char *waiting)
{
	waiting[0] = '\0';
	card_lock_guard lock(fd);
	if (!lock.held())
		return ruk_internal::fail_errno();
	char version[FW_VER_LEN + 1];
	if (running) {
		copy_text(version, sizeof(version), running, FW_VER_LEN);
	} else {
		ruk_info_t info;
		int ret = ruk_get_info(fd, &info);
		if (ret != 0)
			return ret;
		copy_text(version, sizeof(version), info.r_fw_ver, sizeof(info.r_fw_ver));
	}
	record_view rec;
	if (read_record(fd, &rec) != 0)
		return ruk_internal::fail_errno();
	if (!rec.valid)
		return 0;
	return fw_rec_waiting_firmware(&rec.repaired, version, waiting) ? 1 : 0;
}
