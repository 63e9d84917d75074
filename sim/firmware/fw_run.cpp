/*
 * The firmware's time and liveness (see fw_run.h). Time is the firmware's
 * uptime, info.r_uptime. It stands still unless fw.clock is 1, so that a
 * card's reports stay the same from one run of a test to the next; with
 * the clock on, each request first adds the host seconds passed since the
 * previous one. Everything the firmware does over time (a health check's
 * progress) is measured in that uptime and looked at only when the uptime
 * has moved since the firmware last did (fw.last_uptime): a test can move
 * it on by setting info.r_uptime, and a state set by hand (a check shown
 * as running at 40 %) stays as it was set while the uptime stands still.
 */
#include "firmware/fw_run.h"

#include <ctime>

#include "firmware/fw_ring.h"
#include "firmware/fw_util.h"

namespace {

void clock_tick(request_ctx &c)
{
	sim_fw &fw = c.card.rec.fw;
	if (fw.clock == 0) {
		// A stale base would make a later switch to the host's clock jump.
		if (fw.clock_base != 0) {
			fw.clock_base = 0;
			c.dirty = true;
		}
		return;
	}
	u64_t now = static_cast<u64_t>(std::time(nullptr));
	if (fw.clock_base != 0 && now > fw.clock_base)
		c.card.rec.info.r_uptime += static_cast<u32_t>(now - fw.clock_base);
	if (fw.clock_base != now) {
		fw.clock_base = now;
		c.dirty = true;
	}
}

}  // namespace

bool fw_driver_only(unsigned long code)
{
	const request_row *row = find_request(code);
	return row && row->by == served_by::driver;
}

int fw_dispatch(const request_row &row, request_ctx &c)
{
	if (c.card.rec.fw.silent != 0) {
		if (row.by != served_by::driver)
			return -ETIME;
		return row.handle(c);
	}
	clock_tick(c);
	sim_fw &fw = c.card.rec.fw;
	if (c.card.rec.info.r_uptime != fw.last_uptime) {
		hchk_update(c);
		fw.last_uptime = c.card.rec.info.r_uptime;
		c.dirty = true;
	}
	u32_t unread = ring_unread(c.card.rec.events);
	if (c.card.rec.info.r_events_unread != unread) {
		c.card.rec.info.r_events_unread = unread;
		c.dirty = true;
	}
	return row.handle(c);
}

void fw_settle(card_state &card)
{
	card.rec.info.r_events_unread = ring_unread(card.rec.events);
}
