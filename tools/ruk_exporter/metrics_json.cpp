/*
 * The JSON form: one document with every card and the exporter's own
 * figures. Values carry the same numbers as the metrics (card_json.h). A
 * card that could not be read has no values, only its error.
 * schemas/ruk_exporter.schema.json describes it.
 */
#include "card_json.h"
#include "exporter.h"

using nlohmann::ordered_json;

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
			c["values"] = card_values_json(s);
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
