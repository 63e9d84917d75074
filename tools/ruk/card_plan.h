/*
 * One card's plan for one package, as `ruk plan` shows it and `ruk update`
 * shows it before it asks and then carries it out. The package is read
 * once (package_snapshot) by the caller: the plan, and the update after
 * it, read that copy.
 */
#ifndef RUK_RUK_CARD_PLAN_H
#define RUK_RUK_CARD_PLAN_H

#include <string>

#include "card_open.h"
#include "package_copy.h"
#include "ruk.h"
#include "ruklib.h"

struct card_plan {
	std::string node;
	std::string serial;        /* "" until the card answered */
	std::string file;          /* the package as the operator named it */
	bool package_read = false;
	ruk_pkg_plan_t package{};  /* the package alone */
	bool made = false;
	ruk_pkg_plan_t plan{};     /* the card's, once made */
	/*
	 * ST_OK: an update may go on. Else why not: a package the checks
	 * refuse or for another (or an unknown) board (ST_REFUSED), no card,
	 * a busy card, a silent firmware, a record that cannot be read.
	 */
	int status = ST_OK;
	std::string message;
	std::string said;  /* the library's words about it, already on standard error */

	/* The reason; in JSON with the library's words, which are nowhere else there. */
	std::string why(bool json) const
	{
		return json && !said.empty() ? message + ": " + said : message;
	}
};

/*
 * Plans the package (its snapshot pkg, named file by the operator) for the
 * card open in card: the package alone first, so that a bad package is
 * refused whatever the card, then the card under its lock. Returns
 * out->status.
 */
int plan_for_card(const card_open &card, const std::string &node, const package_snapshot &pkg,
		  const std::string &file, card_plan *out);

/* The card's side as JSON: plan_card_json with each image's "downgrade". */
ordered_json plan_card_part(const card_plan &c);
/* The package as JSON, by the operator's file name. */
ordered_json plan_package_part(const card_plan &c);
/* The plan for people: the versions, the table of images, what an update would do. */
std::string plan_text(const card_plan &c);
/* "RUK-PKG 2.4.1" of the card, "(none)" when its record keeps none. */
std::string card_package_version(const ruk_pkg_plan_t &p);
/* The firmware version the plan writes or finds waiting; "" when neither. */
std::string planned_firmware(const ruk_pkg_plan_t &p);

#endif /* RUK_RUK_CARD_PLAN_H */
