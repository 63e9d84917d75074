/*
 * The JSON form: one document with every card and the exporter's own
 * figures. Values carry the same numbers as the metrics, under the keys of
 * card_values.cpp; a whole number is written as one, states by their names
 * and flags as true or false. A card that could not be read has no values,
 * only its error. monitoring/ruk_exporter.schema.json describes it.
 */
#include <cmath>

#include "card_values.h"
#include "exporter.h"

namespace {

using nlohmann::ordered_json;

ordered_json number(double v)
{
	if (std::trunc(v) == v && std::fabs(v) < 9.0e15)
		return static_cast<int64_t>(v);
	return v;
}

ordered_json card_values(const card_sample &s)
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
			v[row.key] = number(*x);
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

}  // namespace

nlohmann::ordered_json json_document(const scrape_result &scrape)
{
	ordered_json cards = ordered_json::array();
	for (const card_sample &s : scrape.cards) {
		ordered_json c;
		c["node"] = s.node;
		c["serial"] = s.serial;
		c["up"] = s.up;
		c["busy"] = s.busy;
		if (s.up)
			c["values"] = card_values(s);
		else
			c["error"] = s.error;
		cards.push_back(c);
	}
	ordered_json doc;
	doc["cards"] = cards;
	doc["exporter"] = {
		{"version", RUK_VERSION},
		{"scrapeDurationSeconds", scrape.seconds},
		{"cards", scrape.cards.size()},
		{"cardsFailing", scrape.failing()},
	};
	return doc;
}

std::string json_text(const scrape_result &scrape)
{
	/* The texts are UTF-8 already (card_read.cpp); replace is a second guard. */
	auto replace = ordered_json::error_handler_t::replace;
	return json_document(scrape).dump(2, ' ', false, replace) + "\n";
}
