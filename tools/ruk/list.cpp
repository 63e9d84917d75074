/*
 * ruk list: every card present, one line each: node, serial, board,
 * firmware and its state. The cards are read at once, each on its own
 * thread with one bound, so a busy or silent card costs only its line.
 */
#include <time.h>

#include <algorithm>

#include "card_entry.h"
#include "ruk.h"

namespace {

/* A line's state: "ok", "busy", "not_answering", "no_card", "reset_pending". */
std::string state_of(const card_sample &s)
{
	if (!s.up)
		return status_code(reading_status(s));
	if (s.reset_pending && *s.reset_pending)
		return "reset_pending";
	return s.busy ? "busy" : "ok";
}

std::string state_words(const card_sample &s)
{
	if (!s.up)
		return (reading_status(s) == ST_NO_CARD ? "not a card: " : "not answering: ") + s.error;
	if (s.reset_pending && *s.reset_pending)
		return "reset pending (" + s.waiting_firmware + " starts at the next reset)";
	return s.busy ? "busy (another program keeps it)" : "ok";
}

}  // namespace

int run_list(const invocation &inv)
{
	scrape_memory memory;
	scrape_result r = scrape({}, std::chrono::milliseconds(RUK_LOCK_WAIT_MS), &memory);
	if (inv.json) {
		ordered_json cards = ordered_json::array();
		for (const card_sample &s : r.cards) {
			ordered_json c;
			c["node"] = s.node;
			c["serial"] = s.serial;
			c["state"] = state_of(s);
			if (s.up) {
				if (s.board_revision)
					c["boardRevision"] = *s.board_revision;
				c["firmware"] = s.firmware;
				if (s.package)
					c["package"] = *s.package;
				if (s.reset_pending)
					c["resetPending"] = *s.reset_pending;
				if (s.reset_pending && *s.reset_pending)
					c["waitingFirmware"] = s.waiting_firmware;
			} else {
				c["error"] = error_json(reading_status(s), s.error);
			}
			cards.push_back(c);
		}
		return emit_json({{"cards", cards}}, ST_OK);
	}
	std::vector<std::vector<std::string>> rows = {{"NODE", "SERIAL", "BOARD", "FIRMWARE", "STATE"}};
	for (const card_sample &s : r.cards)
		rows.push_back({s.node, s.serial.empty() ? "-" : s.serial,
				s.board_revision.value_or("-"), s.up ? s.firmware : "-", state_words(s)});
	std::string text = text_table(rows, "");
	if (r.cards.empty())
		text = "no card found (no /dev/tvruk* node)\n";
	return emit_text(text, ST_OK);
}
