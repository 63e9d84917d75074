/*
 * `ruksim board`: writes the card's board data into flash.bin as the
 * factory programmer would (board_data.h): a version-2 or version-1 record
 * from field values over the healthy card's set, the serial-number area
 * from a text, or an area erased (0xFF) or zeroed. Each write takes the
 * area's whole 64 KiB sector, erasing it first, as every area has a sector
 * of its own. All arguments are checked before flash is touched.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_util.h"
#include "base/str_cat.h"
#include "card/board_data.h"
#include "card/card_state.h"
#include "chip/flash_bus.h"
#include "cli/cli.h"

namespace {

constexpr const char *board_usage =
	"board: ruksim board DIR v2|v1 [FIELD=VALUE...] | serial TEXT | erase|zero v2|v1|serial...";

struct sector_write {
	u32_t offset;     // start of the sector
	char fill;        // what the sector holds around the record
	std::string rec;  // bytes at the sector's start
};

template <typename T>
std::string bytes_of(const T &rec)
{
	return std::string(reinterpret_cast<const char *>(&rec), sizeof rec);
}

// A record from FIELD=VALUE words over the default one.
template <typename T>
bool build_record(T rec, bool (*set)(T &, std::string_view, bool &, std::string &),
		  void (*fix_checksum)(T &), cli_args words, std::string &out, std::string &err)
{
	bool checksum_given = false;
	for (const char *w : words)
		if (!set(rec, w, checksum_given, err))
			return false;
	if (!checksum_given)
		fix_checksum(rec);
	out = bytes_of(rec);
	return true;
}

void fix_v2(ruk_vpd_t &v)
{
	v.v_checksum = board_v2_checksum(v);
}

void fix_v1(pelmora_vpd_t &v)
{
	v.v_checksum = board_v1_checksum(v);
}

bool plan(cli_args args, std::vector<sector_write> &writes, std::string &err)
{
	std::string what = args[0];
	cli_args rest = args.subspan(1);
	std::string rec;
	if (what == "v2" || what == "v1") {
		const board_area *a = find_board_area(what);
		bool ok = what == "v2" ? build_record(board_default_v2(), board_set_v2, fix_v2, rest,
						      rec, err)
				       : build_record(board_default_v1(), board_set_v1, fix_v1, rest,
						      rec, err);
		if (!ok) {
			err = cat("board ", what, ": ", err);
			return false;
		}
		writes.push_back({a->offset, '\xff', rec});
		return true;
	}
	if (what == "serial") {
		if (rest.size() != 1 || !board_serial_area(rest[0], rec, err)) {
			err = cat("board serial: ", rest.size() != 1 ? "one TEXT is needed" : err);
			return false;
		}
		writes.push_back({RUK_SERIAL_FLASH_OFF, '\xff', rec});
		return true;
	}
	if (what == "erase" || what == "zero") {
		if (rest.empty()) {
			err = cat("board ", what, ": which areas? (v2, v1, serial)");
			return false;
		}
		for (const char *name : rest) {
			const board_area *a = find_board_area(name);
			if (!a) {
				err = cat("board ", what, ": no area '", name, "' (v2, v1, serial)");
				return false;
			}
			writes.push_back({a->offset, what == "erase" ? '\xff' : '\0', ""});
		}
		return true;
	}
	err = board_usage;
	return false;
}

}  // namespace

int cmd_board(cli_args args)
{
	if (args.size() < 2)
		return cli_fail(board_usage);
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	std::vector<sector_write> writes;
	std::string err;
	if (!plan(args.subspan(1), writes, err))
		return cli_fail(err);
	cli_card held(dir, true, false);
	if (held.failed())
		return held.status;
	std::string flash = card_path(dir, card_flash_file);
	for (const sector_write &w : writes) {
		std::string sector(card_flash_sector, w.fill);
		sector.replace(0, w.rec.size(), w.rec);
		if (!write_file_at(flash, sector.data(), sector.size(), w.offset))
			return cli_fail(cat("board: cannot write ", flash, ": ", std::strerror(errno)));
	}
	if (int rc = bus_refresh(dir))
		return cli_fail(cat("board: ", std::strerror(-rc)));
	return 0;
}
