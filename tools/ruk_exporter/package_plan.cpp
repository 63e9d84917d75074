/*
 * --plan: what updating the cards with a package would change, as one JSON
 * document. The answers are the library's package plan, made of the
 * update's own checks and version comparisons, so the plan and a later
 * update cannot disagree; nothing is written to any card. A card that
 * cannot be planned carries the messages the library gave for it (the
 * update's own words), which also go to standard error.
 */
#include <stdio.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "card_open.h"
#include "card_sample.h"
#include "card_text.h"
#include "exporter.h"
#include "message_capture.h"
#include "package_copy.h"
#include "plan_json.h"
#include "ruklib.h"

namespace {

using nlohmann::ordered_json;

ordered_json plan_card(const std::string &node, const std::string &file)
{
	ordered_json c;
	c["node"] = node;
	card_open card(node);
	if (card.fd < 0) {
		std::string err = card.error();
		fprintf(stderr, "%s: %s\n", node.c_str(), err.c_str());
		c.update({{"serial", ""}, {"planned", false}, {"busy", false}, {"error", err}});
		return c;
	}
	ruk_info_t info;
	c["serial"] = ruk_get_info(card.fd, &info) == 0 ? card_serial(info) : "";

	ruk_pkg_plan_t p;
	message_capture messages;
	int ret = ruk_plan_package(card.fd, file.c_str(), &p);
	std::string said = messages.text();
	c["planned"] = ret == 0;
	c["busy"] = p.busy != 0;
	if (ret != 0)
		c["error"] = said.empty() ? "plan failed" : said;
	else
		c.update(plan_card_json(p));
	return c;
}

}  // namespace

int plan_package(const std::string &file, const std::vector<std::string> &nodes, std::string *text)
{
	package_snapshot bytes(file);
	ruk_pkg_plan_t whole;
	if (ruk_plan_package(-1, bytes.path.c_str(), &whole) != 0)
		return 1;
	ordered_json cards = ordered_json::array();
	int status = 0;
	for (const std::string &node : nodes.empty() ? find_card_nodes() : nodes) {
		cards.push_back(plan_card(node, bytes.path));
		if (!cards.back()["planned"].get<bool>())
			status = 1;
	}
	ordered_json doc;
	doc["package"] = plan_package_json(file, whole);
	doc["cards"] = cards;
	auto replace = ordered_json::error_handler_t::replace;
	*text = doc.dump(2, ' ', false, replace) + "\n";
	return status;
}
