/*
 * Turns one card reading into an ordered JSON object by walking the value, state and flag tables,
 * so a new table row appears here without a code change. Readings the sample lacks leave their key
 * out rather than becoming null.
 */
#include <cmath>

#include "card_json.h"
#include "card_values.h"

using nlohmann::ordered_json;

ordered_json json_number(double v)
{
	// The bound lies just under 2^53, where doubles still hold each integer exactly: 12.0 becomes
	// 12, 3.3 stays as it is.
	if (std::trunc(v) == v && std::fabs(v) < 9.0e15)
		return static_cast<int64_t>(v);
	return v;
}

ordered_json card_values_json(const card_sample &s)
{
	ordered_json v = ordered_json::object();
	v["driver"] = s.driver;
	v["firmware"] = s.firmware;
	v["ssdFirmware"] = s.ssd_firmware;
	v["eeprom"] = s.eeprom;
	v["ddrConfig"] = s.ddr_config;
	if (s.board_revision)
		v["boardRevision"] = *s.board_revision;
	if (s.package)
		v["package"] = *s.package;
	if (s.bootloader)
		v["bootloader"] = *s.bootloader;
	for (const value_row &row : value_rows()) {
		std::optional<double> x = row.get(s);
		if (!x)
			continue;
		if (row.kind == value_kind::flag)
			v[row.key] = *x != 0;
		else
			v[row.key] = json_number(*x);
	}
	for (const state_row &row : state_rows()) {
		std::optional<uint32_t> code = row.get(s);
		if (!code)
			continue;
		v[row.key] = state_text(row, *code);
		if (row.code_key)
			v[row.code_key] = *code;
	}
	ordered_json flags = ordered_json::object();
	for (const flag_row &f : flag_rows())
		flags[f.key] = (s.flags & f.bit) != 0;
	v["statusFlags"] = flags;
	return v;
}
