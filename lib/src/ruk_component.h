/*
 * The components a card is updated with, one row each: how the card's
 * version of it is read and compared, what is checked before it is
 * written, how it is written and what is said along the way. The single
 * image updates and the package update (through its plan) both go through
 * these rows (the table is in ruk_component.cpp), so a new image type is
 * a row there with its version reader and apply function.
 */
#ifndef RUK_COMPONENT_H
#define RUK_COMPONENT_H

#include <stddef.h>
#include "fw_header.h"
#include "package.h"
#include "ruklib.h"

namespace ruk_internal {

/* One image being applied to the card, its lock held. */
struct image_step {
	int fd;
	const fw_hdr_t *img;
	const ruk_info_t *info;  /* the card's device information; null: no version check */
	const char *running;     /* the firmware the card runs; null when it did not tell */
	FW_REC rec[2];           /* the firmware record, repaired, for a version it keeps */
};

struct component {
	u32_t type = 0;  /* FTYPE_* */
	/* The card's version as text (FW_VER_LEN + 1 bytes); false without its source. */
	bool (*card_version)(const ruk_info_t *info, const FW_REC *rec, char *out) = nullptr;
	bool numeric = false;          /* versions compare as decimal numbers, else as text */
	size_t record_field = 0;       /* where the firmware record keeps its version; 0: not */
	bool waits_for_reset = false;  /* what was written runs only after the card's reset */
	bool asks_running = false;     /* on its own, asks which firmware runs (for the slot) */
	const char *skipped = nullptr; /* without device information: skipped, with this line */
	/* Beyond the header check: 1, or 0 after a message; null: nothing to check. */
	int (*fits)(const fw_hdr_t *hdr) = nullptr;
	const char *refused = nullptr; /* said after a refusal of an image given on its own */
	/* Writes it, with its messages: 0, or -1. */
	int (*apply)(image_step *s) = nullptr;
};

/* Action of an image without device information that needs it (never in a public plan). */
constexpr int PLAN_SKIP = 3;
static_assert(PLAN_SKIP != RUK_PLAN_APPLY && PLAN_SKIP != RUK_PLAN_CURRENT &&
		      PLAN_SKIP != RUK_PLAN_RESET_PENDING,
	      "the skip is an action of its own");

/* The row of an image type, or null for a type no card takes. */
const component *component_for(u32_t type);

/*
 * One image's step with its action (RUK_PLAN_*, PLAN_SKIP): the record a
 * version is kept in is repaired first, whatever the action, then the image
 * is applied or not. 0 applied, 1 not, -1 failed.
 */
int component_step(const component *c, image_step *s, int action);

/*
 * Whether an image's version ver is older than the card's (card, as
 * card_version gives it): numbers compare as numbers, texts with the same
 * words before their first digit by their dotted numbers. Versions that do
 * not order (another prefix, no number, an empty card version) are not.
 */
bool version_older(u32_t type, const char *ver, const char *card);

/* The firmware's apply (ruk_fw_record.cpp): the record repaired, a slot written. */
int apply_firmware(image_step *s);

/*
 * The card's side of a plan for pkg, under the lock the caller holds: the
 * record copies, the card's versions and each image's action, as the
 * update then carries them out. info null: a forced update while the
 * firmware does not answer. 0, or -1 after the messages when the record
 * could not be read.
 */
int plan_images(int fd, const pkg_hdr_t *pkg, const ruk_info_t *info, ruk_pkg_plan_t *plan);

}  // namespace ruk_internal

#endif /* RUK_COMPONENT_H */
