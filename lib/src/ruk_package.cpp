/*
 * Package update: check the whole package before anything is written, ask
 * for confirmation when an image must not be interrupted, make sure the
 * package supports this board, plan the five images as ruk_plan_package
 * does, apply those the plan marks in the package's order and record the
 * package version. Running the same package again applies what is missing.
 * The card's lock is taken once the operator has confirmed, not while the
 * question waits, and held to the end, so nothing another program does lands
 * between two images.
 */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "ruklib.h"
#include "ruk_board_question.h"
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

/*
 * The answer is read a word at a time, blanks and line ends between words
 * skipped; a word's first letter decides, and any other word asks again.
 * At the end of input there is no answer: that stops the update, as 'n'.
 */
int ruk_internal::ruk_pkg_verify_interruptible(const pkg_hdr_t *pkg, size_t len, int force)
{
	bool must_not_interrupt = false;
	if (pkg_check_whole(pkg, len, &must_not_interrupt) != 0)
		return -1;
	if (!must_not_interrupt || force)
		return 0;
	static const char question[] =
		"Warning: This package update is not interruptible.  Continue? (y/n): ";
	for (const char *shown = question;;) {
		char line[4096];
		long n = ask_line(shown, line, sizeof(line));
		if (n < 0)
			return -1;
		size_t kept = static_cast<size_t>(n) < sizeof(line) ? static_cast<size_t>(n)
								    : sizeof(line) - 1;
		shown = "";  /* a line of blanks: the same question goes on */
		for (size_t at = 0; at < kept;) {
			if (isspace(static_cast<unsigned char>(line[at]))) {
				at++;
				continue;
			}
			if (line[at] == 'y')
				return 0;
			if (line[at] == 'n')
				return -1;
			while (at < kept && !isspace(static_cast<unsigned char>(line[at])))
				at++;
			/* The next word answers the question shown again. */
			if (at < kept)
				log_out("%s", question);
			else
				shown = question;
		}
	}
}

/*
 * Board revisions the operator can pick when the card cannot tell. A number
 * outside the list, or no answer, ends the update with no message of its
 * own; an answer that is no number is named by the question.
 */
static constexpr board_choice g_pkg_boards[] = {
	{"1 - RUK1 Rev 3      - Non-DIMM, Half Height Board", 1, 2},
	{"2 - RUK1 Rev 4      - Non-DIMM, Full Height Board", 2, 0},
	{"3 - RUK1 Plus Rev X - DIMM based, Full Height Boards, all revisions", 3, 2},
};
static constexpr board_question g_pkg_question = {
	g_pkg_boards, sizeof(g_pkg_boards) / sizeof(g_pkg_boards[0]), nullptr, nullptr};

int ruk_internal::ruk_pkg_compatibility_check(int fd, const pkg_hdr_t *pkg)
{
	/* Board data that could not be read is no reason to ask the operator. */
	int major = 0, minor = 0;
	int known = ruk_read_board_id(fd, &major, &minor);
	if (known < 0 ||
	    (known == RUK_BOARD_UNKNOWN && ask_board(&g_pkg_question, &major, &minor) != 0))
		return -1;
	if (!pkg_supports_board(pkg, major, minor)) {
		log_out("Package not compatible with the device. Update Incomplete.\n");
		return -1;
	}
	return 0;
}

int ruk_internal::ruk_update_package_rec(int fd, const pkg_hdr_t *pkg)
{
	FW_REC fw_rec[2];
	if (prepare_fw_rec_for_version(fd, fw_rec) != 0)
		return -1;
	int failed = 0;
	int ret = set_fw_rec_version(fd, fw_rec, offsetof(FW_REC, rec_pkg_ver), pkg->pkg_ver, &failed);
	if (ret != 0) {
		log_err("update package version failed, ret %d\n", ret);
		return ret;
	}
	return 0;
}

static int update_package(int fd, char *filename, int force)
{
	log_out("updating package: %s\n", filename);
	mapped_file file;
	if (file.map(filename) != 0)
		return -1;
	const pkg_hdr_t *pkg = static_cast<const pkg_hdr_t *>(file.data);
	size_t len = static_cast<size_t>(file.size);
	if (pkg_hdr_sanity_check(pkg, len) != 0)
		return -1;
	if (ruk_pkg_verify_interruptible(pkg, len, force) != 0)
		return -1;
	/* Held from the plan to the last write: nothing can make the plan stale. */
	card_lock_guard lock(fd);
	if (!lock.held())
		return update_card_busy();

	ruk_info_t info;
	bool have_info = ruk_get_info(fd, &info) == 0;
	if (!have_info && !force) {
		log_err("Failed to get dev info. Cannot update\n");
		return -1;
	}
	if (ruk_pkg_compatibility_check(fd, pkg) != 0)
		return -1;

	const ruk_info_t *known = have_info ? &info : nullptr;
	ruk_pkg_plan_t plan;
	memset(&plan, 0, sizeof(plan));
	int ret = plan_images(fd, pkg, known, &plan);
	int applied = 0;
	for (int i = 0; ret >= 0 && i < static_cast<int>(PKG_NR_IMAGES); i++) {
		image_step s{fd, pkg_get_image(pkg, i), known, known ? known->r_fw_ver : nullptr, {}};
		ret = component_step(component_for(plan.image[i].type), &s, plan.image[i].action);
		if (ret == 0)
			applied++;
	}
	if (ret < 0) {
		log_err("Update failed, Cannot continue.\n");
		return -1;
	}
	if (!have_info && ret == 0)
		log_out("Firmware updated. Please reset firmware and update again to complete package update\n");

	if (applied > 0) {
		int rec = ruk_update_package_rec(fd, pkg);
		if (rec != 0) {
			log_err("Updating package version failed, ret %d\n", rec);
			return -1;
		}
	} else {
		log_out("Device already has latest package. No changes made\n");
	}
	return applied;
}

int ruk_update_package(int fd, char *filename, int force)
{
	errno = 0;
	return ruk_internal::public_result_or(update_package(fd, filename, force), EINVAL);
}
