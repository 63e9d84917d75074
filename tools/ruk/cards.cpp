/*
 * Naming cards. A name with a slash is a node (made absolute; whether it
 * is a card is the reading's to say); any other name is a serial number,
 * looked up among the cards present by their device information. Two
 * cards answering to one serial are refused rather than guessed between:
 * an update must reach the card the operator meant.
 */
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "card_open.h"
#include "card_sample.h"
#include "card_text.h"
#include "ruk.h"

namespace {

/* The serial number a node's card gives, or "" when it does not answer. */
std::string serial_of(const std::string &node)
{
	card_open card(node);
	ruk_info_t info;
	if (card.fd < 0 || ruk_get_info(card.fd, &info) != 0)
		return "";
	return card_serial(info);
}

}  // namespace

int pick_cards(const invocation &inv, const std::vector<std::string> &names,
	       std::vector<std::string> *nodes)
{
	nodes->clear();
	std::vector<std::string> present;
	bool listed = false;
	auto cards_present = [&]() -> const std::vector<std::string> & {
		if (!listed)
			present = find_card_nodes();
		listed = true;
		return present;
	};
	if (names.empty()) {
		*nodes = cards_present();
		if (nodes->empty())
			return fail(inv, ST_NO_CARD, "no card found (no /dev/tvruk* node)");
		return ST_OK;
	}
	std::vector<std::pair<std::string, std::string>> serials;  /* node, serial */
	for (const std::string &name : names) {
		if (name.find('/') != std::string::npos) {
			/* Documents name nodes by absolute paths: ./tvruk0 in /dev is /dev/tvruk0. */
			std::string node = name;
			while (node.starts_with("./"))
				node.erase(0, 2);
			if (node.empty() || node[0] != '/') {
				char here[PATH_MAX];
				if (!getcwd(here, sizeof(here)))
					return fail(inv, ST_NO_CARD, "cannot tell where '" + name + "' is: " +
									     strerror(errno));
				node = std::string(here) + (node.empty() ? "" : "/" + node);
			}
			nodes->push_back(node);
			continue;
		}
		if (serials.empty())
			for (const std::string &node : cards_present())
				serials.emplace_back(node, serial_of(node));
		std::vector<std::string> found;
		for (const auto &[node, serial] : serials)
			if (!serial.empty() && serial == name)
				found.push_back(node);
		if (found.empty())
			return fail(inv, ST_NO_CARD, "no card has the serial number '" + name + "'");
		if (found.size() > 1)
			return fail(inv, ST_NO_CARD, "cards " + found[0] + " and " + found[1] +
							     " both have the serial number '" + name +
							     "': name the card by its node");
		nodes->push_back(found[0]);
	}
	return ST_OK;
}
