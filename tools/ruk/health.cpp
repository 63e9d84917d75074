/*
 * ruk health: PASSED, WARNING or FAILED for each card and for all of
 * them, with the reasons (verdict.cpp). The exit status is a bit mask, the
 * reasons' bits of every card together, so a script can test one concern
 * (`status & 16`: the supercap) whatever else is wrong; 0 is every card
 * PASSED. The unread events of error severity are counted without
 * consuming them.
 */
#include <string.h>
#include <time.h>

#include "card_entry.h"
#include "card_events.h"
#include "card_open.h"
#include "ruk.h"
#include "verdict.h"

namespace {

struct card_health {
	card_sample s;
	std::vector<reason> reasons;
};

/* The unread events of error severity, or nothing with why in *error. */
std::optional<uint32_t> error_events(const card_sample &s, std::string *error)
{
	card_open card(s.node);
	if (card.fd < 0) {
		*error = card.error();
		return std::nullopt;
	}
	std::vector<card_event> events;
	if (int ret = read_card_events(card.fd, s.uptime_seconds, time(nullptr), &events); ret != 0) {
		*error = strerror(-ret);
		return std::nullopt;
	}
	uint32_t n = 0;
	for (const card_event &e : events)
		n += e.severity == event_severity::error;
	return n;
}

card_health judge(const std::string &node)
{
	card_health h{read_one_card(node), {}};
	std::optional<uint32_t> errors;
	std::string why;
	if (h.s.up)
		errors = error_events(h.s, &why);
	h.reasons = card_reasons(h.s, errors, why);
	return h;
}

std::string heading(const card_sample &s)
{
	return s.serial.empty() ? s.node : s.node + " (serial " + s.serial + ")";
}

}  // namespace

int run_health(const invocation &inv)
{
	std::vector<std::string> nodes;
	/* No card, or a serial no card has: a card that could not be read (2). */
	if (int st = pick_cards(inv, inv.args, &nodes); st != ST_OK)
		return HB_UNREAD;
	std::vector<card_health> cards;
	for (const std::string &node : nodes)
		cards.push_back(judge(node));

	int mask = 0;
	verdict overall = verdict::passed;
	ordered_json entries = ordered_json::array();
	std::string text;
	for (const card_health &h : cards) {
		verdict v = verdict_of(h.reasons);
		int card_mask = mask_of(h.reasons);
		mask |= card_mask;
		if (v > overall)
			overall = v;
		ordered_json reasons = ordered_json::array();
		text += heading(h.s) + ": " + verdict_name(v) + "\n";
		for (const reason &r : h.reasons) {
			reasons.push_back({{"code", r.code},
					   {"severity", severity_word(r.severity)},
					   {"bit", r.bit},
					   {"message", r.message}});
			text += std::string("  ") + verdict_name(r.severity) + ": " + r.message + "\n";
		}
		entries.push_back({{"node", h.s.node},
				   {"serial", h.s.serial},
				   {"verdict", verdict_name(v)},
				   {"status", card_mask},
				   {"reasons", reasons}});
	}
	text += std::string("overall: ") + verdict_name(overall) + "\n";
	if (inv.json)
		return emit_json({{"verdict", verdict_name(overall)}, {"status", mask}, {"cards", entries}},
				 mask, HB_USAGE);
	return emit_text(text, mask, HB_USAGE);
}
