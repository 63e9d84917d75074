/*
 * Events the firmware logs, the event ring descriptor, alerts and the
 * thermal log. The ring entries themselves live in nvsram.bin, where the
 * host reads them through the NVSRAM window (the firmware writes them,
 * fw_ring.cpp); here the host only moves the read pointer. Alerts do not wait: an alert can only be raised
 * between requests (by an injected error or `ruksim set`), so a wait would
 * see nothing new.
 */
#include <algorithm>

#include "firmware/fw_ring.h"
#include "firmware/fw_util.h"

void fw_event(request_ctx &c, u16_t num, u32_t data)
{
	ruk_event_t ev{c.card.rec.info.r_uptime, num, 0, 0, data};
	if (ring_append(c.dir, c.card, ev))
		c.dirty = true;
}

int fw_get_event_log(request_ctx &c)
{
	return arg_out(c, c.card.rec.events);
}

int fw_set_event_rd_ptr(request_ctx &c)
{
	event_log_t &e = c.card.rec.events;
	if (c.arg >= e.e_max_events)
		return -EINVAL;
	e.e_rd_ptr = static_cast<u32_t>(c.arg);
	c.card.rec.info.r_events_unread = ring_unread(e);
	c.dirty = true;
	return 0;
}

int fw_wait_alerts(request_ctx &c)
{
	ruk_alert_info_t a;
	if (int rc = arg_in(c, a))
		return rc;
	a.r_alert_cause = c.card.rec.alert.cause;
	a.r_dev_map = a.r_alert_cause != 0 && c.dev_index < 32 ? 1u << c.dev_index : 0;
	return arg_out(c, a);
}

int fw_get_alert(request_ctx &c)
{
	return arg_out(c, c.card.rec.alert.cause);
}

int fw_clear_alert(request_ctx &c)
{
	c.card.rec.alert.cause &= ~static_cast<u32_t>(c.arg);
	c.dirty = true;
	return 0;
}

int fw_get_thermal_log(request_ctx &c)
{
	thermal_log_t t;
	if (int rc = arg_in(c, t))
		return rc;
	size_t n = std::min<size_t>(c.card.thermal.size(), RUK_THERMAL_MAX_RECS);
	if (int rc = copy_to_user(reinterpret_cast<unsigned long>(t.temp_records),
				  c.card.thermal.data(), n * sizeof(ruk_temprec_t)))
		return rc;
	t.nr_records = static_cast<u32_t>(n);
	return arg_out(c, t);
}

int fw_clear_thermal_log(request_ctx &c)
{
	std::vector<ruk_temprec_t> &log = c.card.thermal;
	size_t n = std::min<size_t>(c.arg, log.size());
	log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(n));
	c.dirty = true;
	return 0;
}
