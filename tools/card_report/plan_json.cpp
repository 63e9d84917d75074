/*
 * Turns one ruk_pkg_plan_t into two separate JSON objects, the package's description and one
 * card's side of it. Both walk p.image in the same order and name types through image_type_name,
 * so their image lists match entry by entry. ordered_json keeps the keys in the order they are
 * added.
 */
#include "card_text.h"
#include "fw_header.h"
#include "plan_json.h"

using nlohmann::ordered_json;

namespace {

// Indexed by type number; the assertion checks only the count, so the order must be kept by hand.
constexpr const char *IMAGE_TYPES[] = {"bootloader", "ddr_config", "eeprom", "firmware",
				       "ssd_firmware"};
static_assert(sizeof(IMAGE_TYPES) / sizeof(IMAGE_TYPES[0]) == FTYPE_MAX, "one name per type");
constexpr const char *ACTIONS[] = {"apply", "current", "reset_pending"};
static_assert(RUK_PLAN_APPLY == 0 && RUK_PLAN_CURRENT == 1 && RUK_PLAN_RESET_PENDING == 2,
	      "action names in order");

}  // namespace

std::string image_type_name(u32_t type)
{
	return type < FTYPE_MAX ? IMAGE_TYPES[type] : "type " + std::to_string(type);
}

const char *plan_action_name(int action)
{
	return action >= 0 && action < 3 ? ACTIONS[action] : "unknown";
}

ordered_json plan_package_json(const std::string &file, const ruk_pkg_plan_t &p)
{
	// Made an array up front so that a package with no boards gives [] and not null.
	ordered_json boards = ordered_json::array();
	// Entry major - 1 holds one bit per minor: 5 in pkg_boards[1] gives major 2, minors 0 and 2.
	for (int major = 1; major <= static_cast<int>(PKG_MATRIX_LEN); major++)
		for (int minor = 0; minor < 8; minor++)
			if (p.pkg_boards[major - 1] >> minor & 1)
				boards.push_back(dotted(major, minor));
	ordered_json images = ordered_json::array();
	for (const ruk_plan_image_t &img : p.image)
		images.push_back({{"type", image_type_name(img.type)},
				  {"version", valid_text(img.version, sizeof(img.version))}});
	return {{"file", file},
		{"version", valid_text(p.pkg_ver, sizeof(p.pkg_ver))},
		{"interruptible", p.interruptible != 0},
		{"boards", boards},
		{"images", images}};
}

ordered_json plan_card_json(const ruk_pkg_plan_t &p)
{
	ordered_json c;
	// The key is left out when the board is unknown.
	if (p.board_known)
		c["boardRevision"] = dotted(p.board_major, p.board_minor);
	c["compatible"] = p.compatible != 0;
	c["package"] = {{"card", valid_text(p.card_pkg_ver, sizeof(p.card_pkg_ver))},
			{"package", valid_text(p.pkg_ver, sizeof(p.pkg_ver))}};
	ordered_json images = ordered_json::array();
	for (const ruk_plan_image_t &img : p.image)
		images.push_back({{"type", image_type_name(img.type)},
				  {"version", valid_text(img.version, sizeof(img.version))},
				  {"card", valid_text(img.card, sizeof(img.card))},
				  {"action", plan_action_name(img.action)}});
	c["images"] = images;
	c["recordRepair"] = p.record_repair != 0;
	c["changes"] = p.changes;
	return c;
}
