/*
 * The supercap health check: a start sets the check-running flag of
 * info.r_flags, and the check then takes scap.hchk_secs of firmware uptime.
 * Until then info.r_sc_calib_progress counts the percentage of that time
 * passed; at the end the firmware has measured scap.hchk_cap farads, from
 * which it rates the supercap's health against its design capacitance,
 * and logs the result. A reset abandons a running check (fw_boot.cpp).
 */
#include "firmware/fw_util.h"

namespace {

// Time stamps above this many seconds (ten years) are calendar times, not
// seconds since the card's start.
constexpr u64_t relative_time_max = 315360000;

// Health by the measured share of the design capacitance, in percent.
struct health_row {
	u32_t min_percent;
	u8_t life;
};

constexpr health_row health_table[] = {
	{90, RUK_SC_VERY_GOOD}, {80, RUK_SC_GOOD}, {70, RUK_SC_FAIR}, {60, RUK_SC_LOW},
	{0, RUK_SC_DEGRADED},
};

u8_t rate_health(u32_t cap, u32_t design)
{
	if (design == 0)
		return 0;  // nothing to compare with: no valid health
	u64_t percent = u64_t{cap} * 100 / design;
	for (const health_row &r : health_table)
		if (percent >= r.min_percent)
			return r.life;
	return RUK_SC_DEGRADED;
}

void complete(request_ctx &c)
{
	card_records &r = c.card.rec;
	ruk_info_t &info = r.info;
	info.r_flags &= ~RUK_FLAG_HCHK_RUNNING;
	info.r_sc_calib_progress = 100;
	info.r_sc_cap = static_cast<u16_t>(r.scap.hchk_cap);
	info.r_sc_life = rate_health(r.scap.hchk_cap, info.r_sc_design_cap);
	info.r_sc_nr_calib++;
	info.r_sc_next_hchk = hchk_next(info.r_uptime, r.attr.scap_healthcheck_schedule);
	fw_event(c, RUKEV_SCAP_HEALTH, (r.scap.hchk_cap & 0xFFFF) | u32_t{info.r_sc_vol} << 16);
	c.dirty = true;
}

}  // namespace

u32_t hchk_next(u32_t uptime, u32_t period)
{
	if (period == 0 || u64_t{uptime} + period > relative_time_max)
		return 0;
	return uptime + period;
}

void hchk_update(request_ctx &c)
{
	ruk_info_t &info = c.card.rec.info;
	const sim_scap &scap = c.card.rec.scap;
	if (!(info.r_flags & RUK_FLAG_HCHK_RUNNING))
		return;
	u32_t elapsed = info.r_uptime - scap.hchk_start;
	if (elapsed >= scap.hchk_secs) {
		complete(c);
		return;
	}
	auto progress = static_cast<u16_t>(u64_t{elapsed} * 100 / scap.hchk_secs);
	if (info.r_sc_calib_progress != progress) {
		info.r_sc_calib_progress = progress;
		c.dirty = true;
	}
}

int fw_scap_hchk_start(request_ctx &c)
{
	ruk_info_t &info = c.card.rec.info;
	if (c.arg > 1)
		return -EINVAL;
	if (info.r_flags & RUK_FLAG_HCHK_RUNNING)
		return -EBUSY;
	if (c.card.rec.status.r_scap_stat == SCAP_NOT_CONNECTED)
		return -EIO;
	info.r_flags |= RUK_FLAG_HCHK_RUNNING;
	info.r_sc_calib_progress = 0;
	c.card.rec.scap.hchk_type = static_cast<u32_t>(c.arg);
	c.card.rec.scap.hchk_start = info.r_uptime;
	c.card.rec.counters.hchk_start++;
	fw_event(c, RUKEV_SCAP_HCHK_START, u32_t{info.r_sc_vol} | u32_t{info.r_sc_exp_vol} << 16);
	c.dirty = true;
	hchk_update(c);  // a check of no duration is over at once
	return 0;
}
