#include <time.h>

#include "card_entry.h"
#include "card_json.h"
#include "card_values.h"

/*
 * On a thread of its own with the exporter's bound (scrape()), so that a
 * card whose request never returns is "not answering" after the lock's
 * wait and a little more, not a command that hangs.
 */
card_sample read_one_card(const std::string &node)
{
	scrape_memory memory;
	return scrape({node}, std::chrono::milliseconds(RUK_LOCK_WAIT_MS), &memory).cards.at(0);
}

int reading_status(const card_sample &s)
{
	if (s.up)
		return ST_OK;
	/* A node that is no card, or cannot be opened, never got as far as a request. */
	if (s.error == "not a character device" || s.error == "not a Ruk card" ||
	    s.error.starts_with("open: ") || s.error.starts_with("fstat: "))
		return ST_NO_CARD;
	return ST_NOT_ANSWERING;
}

ordered_json card_entry_json(const card_sample &s, int64_t now)
{
	ordered_json c;
	c["node"] = s.node;
	c["serial"] = s.serial;
	c["up"] = s.up;
	c["busy"] = s.busy;
	if (!s.up) {
		c["error"] = error_json(reading_status(s), s.error);
		return c;
	}
	c["values"] = card_values_json(s);
	ordered_json times;
	times["read"] = time_json(now);
	times["started"] = time_json(now - static_cast<int64_t>(s.uptime_seconds));
	if (s.next_health_check)
		times["nextHealthCheck"] = time_json(*s.next_health_check);
	c["times"] = times;
	if (s.reset_pending && *s.reset_pending)
		c["waitingFirmware"] = s.waiting_firmware;
	return c;
}

std::string state_name_of(const card_sample &s, std::string_view key)
{
	for (const state_row &row : state_rows())
		if (key == row.key) {
			std::optional<uint32_t> code = row.get(s);
			return code ? state_text(row, *code) : "";
		}
	return "";
}
