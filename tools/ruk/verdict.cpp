/*
 * The conditions of a card's health, one row each. They are the per-card
 * alerts of monitoring/ruk-alerts.yml, judged on one reading: the same
 * metrics, states and thresholds, without the alerts' "for" durations (a
 * reading has none), so a state an alert tolerates for a while (charging,
 * a busy card) is a WARNING here, never a FAILED. The alerts on the
 * exporter itself (RukExporterDown, RukNoCards, RukTextfileStale) have no
 * card to judge: ruk finding no card fails as a card that could not be
 * read (bit 2). RukFirmwareDiffers compares a fleet, and
 * RukSupercapHealthCheckStuck and RukSupercapHealthCheckOverdue the
 * schedule over hours; one reading of one card judges neither.
 */
#include "verdict.h"

#include <stdio.h>

#include <algorithm>

#include "card_entry.h"
#include "ruklib.h"

namespace {

struct condition {
	const char *code;
	verdict severity;
	int bit;
	bool (*when)(const card_sample &s);
	std::string (*words)(const card_sample &s);
};

std::string n(uint32_t v)
{
	return std::to_string(v);
}

std::string percent(double ratio)
{
	char text[16];
	snprintf(text, sizeof(text), "%.0f %%", ratio * 100);
	return text;
}

bool ssd_failing(uint32_t state)
{
	return state == SSD_NON_RESPONSIVE || state == SSD_IO_FAILS || state == SSD_NEED_TO_ERASE;
}

/* The card was read (up); a card that was not has the one reason reading_reason gives. */
constexpr condition CONDITIONS[] = {
	/* RukCardBusy: another program holds the lock; what needs it is unknown. */
	{"busy", verdict::warning, HB_UNREAD, [](const card_sample &s) { return s.busy; },
	 [](const card_sample &s) {
		 return "another program keeps the card, so whether firmware waits for a reset "
			"is unknown (fuser -v " + s.node + ")";
	 }},
	/* RukResetPending, before its day: a reset put off waits for a window. */
	{"reset_pending", verdict::warning, HB_RESET_PENDING,
	 [](const card_sample &s) { return s.reset_pending.value_or(false); },
	 [](const card_sample &s) {
		 return "firmware " + s.waiting_firmware + " waits for a reset (ruk reset " + s.node + ")";
	 }},
	/* RukDataNotValid. */
	{"data_not_valid", verdict::failed, HB_DATA,
	 [](const card_sample &s) { return (s.flags & RUK_FLAG_DATA_INVALID) != 0; },
	 [](const card_sample &s) {
		 return "DRAM data not valid: data from the last power loss may be lost "
			"(rukctl " + s.node + " info verbose)";
	 }},
	/* RukDramMultiBitErrors. */
	{"dram_multi_bit_errors", verdict::failed, HB_DATA,
	 [](const card_sample &s) { return s.dram_multi_bit_errors > 0; },
	 [](const card_sample &s) {
		 return n(s.dram_multi_bit_errors) +
			" uncorrectable DRAM errors: data in the DRAM may be corrupted; replace the card";
	 }},
	/* RukDramMemoryTestFailed. */
	{"memory_test_failed", verdict::failed, HB_DATA,
	 [](const card_sample &s) { return s.memory_test == DRAM_POST_FAILED; },
	 [](const card_sample &) {
		 return std::string("the DRAM failed its memory test at power-on: replace the card");
	 }},
	/* RukSupercapNotConnected. */
	{"supercap_not_connected", verdict::failed, HB_SUPERCAP,
	 [](const card_sample &s) { return s.supercap_state == SCAP_NOT_CONNECTED; },
	 [](const card_sample &) {
		 return std::string("no supercap connected: the DRAM data is not protected against a "
				    "power loss");
	 }},
	/* RukSupercapDegraded: the charger's state or the health check's rating. */
	{"supercap_degraded", verdict::failed, HB_SUPERCAP,
	 [](const card_sample &s) {
		 return s.supercap_state == SCAP_DEGRADED || s.supercap_health == RUK_SC_DEGRADED;
	 },
	 [](const card_sample &) {
		 return std::string("supercap degraded: it may not carry a backup at a power loss; "
				    "replace it");
	 }},
	/* RukSupercapHealthLow, unless the state says degraded (the row above). */
	{"supercap_health_low", verdict::warning, HB_SUPERCAP,
	 [](const card_sample &s) {
		 return s.supercap_health == RUK_SC_LOW && s.supercap_state != SCAP_DEGRADED;
	 },
	 [](const card_sample &) {
		 return std::string("supercap health low: it is wearing out; plan to replace it");
	 }},
	/*
	 * RukSupercapChargingTooLong, before its half hour; discharging has no
	 * alert of its own, but leaves the data as unprotected.
	 */
	{"supercap_not_charged", verdict::warning, HB_SUPERCAP,
	 [](const card_sample &s) {
		 return s.supercap_state == SCAP_CHARGING || s.supercap_state == SCAP_DISCHARGING;
	 },
	 [](const card_sample &s) {
		 return std::string("supercap ") + state_name_of(s, "supercapState") + " (" +
			percent(s.supercap_charge_ratio) +
			"): the DRAM data is not protected against a power loss until it is charged";
	 }},
	/* RukTemperatureHigh; a threshold of 0 is unset. */
	{"temperature_high", verdict::failed, HB_TEMPERATURE,
	 [](const card_sample &s) {
		 return s.temperature_alert > 0 && s.temperature >= s.temperature_alert;
	 },
	 [](const card_sample &s) {
		 return "temperature " + n(s.temperature) + " C, at or above the alert threshold of " +
			n(s.temperature_alert) + " C: check the fans and the airflow";
	 }},
	/* RukSsdNotConnected. */
	{"ssd_not_connected", verdict::failed, HB_SSD_BACKUP,
	 [](const card_sample &s) { return s.ssd_state == SSD_NOT_CONNECTED; },
	 [](const card_sample &) {
		 return std::string("SSD not connected: the DRAM cannot be backed up at a power loss");
	 }},
	/* RukSsdFailing. */
	{"ssd_failing", verdict::failed, HB_SSD_BACKUP,
	 [](const card_sample &s) { return ssd_failing(s.ssd_state); },
	 [](const card_sample &s) {
		 return std::string("SSD failing (") + state_name_of(s, "ssdState") +
			"): a backup at a power loss may fail";
	 }},
	/* RukSsdEndOfLife. */
	{"ssd_end_of_life", verdict::failed, HB_SSD_BACKUP,
	 [](const card_sample &s) { return s.ssd_state == SSD_EOL_REACHED; },
	 [](const card_sample &) {
		 return std::string("SSD worn out: backups can no longer be relied on; replace the card");
	 }},
	/*
	 * No alert: the exporter's ruk_backup_io_errors and
	 * ruk_backup_dram_multi_bit_errors. The data that backup saved may be
	 * incomplete or corrupted.
	 */
	{"backup_io_errors", verdict::failed, HB_SSD_BACKUP,
	 [](const card_sample &s) { return s.backup_io_errors > 0; },
	 [](const card_sample &s) {
		 return "the last backup had " + n(s.backup_io_errors) +
			" IO errors: the data it saved may be incomplete (rukctl " + s.node +
			" info verbose)";
	 }},
	{"backup_multi_bit_errors", verdict::failed, HB_SSD_BACKUP,
	 [](const card_sample &s) { return s.backup_dram_multi_bit_errors > 0; },
	 [](const card_sample &s) {
		 return "the last backup met " + n(s.backup_dram_multi_bit_errors) +
			" uncorrectable DRAM errors: the data it saved may be corrupted";
	 }},
};

/* RukCardNotAnswering: a card that could not be read at all. */
reason reading_reason(const card_sample &s)
{
	if (reading_status(s) == ST_NO_CARD)
		return {"no_card", verdict::failed, HB_UNREAD, "no card: " + s.error};
	return {"not_answering", verdict::failed, HB_UNREAD,
		"the firmware does not answer: " + s.error + " (rukctl " + s.node + " ping)"};
}

}  // namespace

std::vector<reason> card_reasons(const card_sample &s, std::optional<uint32_t> error_events,
				 const std::string &events_error)
{
	if (!s.up)
		return {reading_reason(s)};
	std::vector<reason> reasons;
	for (const condition &c : CONDITIONS)
		if (c.when(s))
			reasons.push_back({c.code, c.severity, c.bit, c.words(s)});
	/* No alert: the unread count is exported, not its severities. */
	if (!error_events)
		reasons.push_back({"not_answering", verdict::failed, HB_UNREAD,
				   "the event log cannot be read: " + events_error});
	else if (*error_events > 0)
		reasons.push_back({"error_events", verdict::warning, HB_ERROR_EVENTS,
				   n(*error_events) + " unread error event" +
					   (*error_events == 1 ? "" : "s") + " (ruk events " + s.node + ")"});
	auto by_bit = [](const reason &a, const reason &b) { return a.bit < b.bit; };
	std::stable_sort(reasons.begin(), reasons.end(), by_bit);
	return reasons;
}

verdict verdict_of(const std::vector<reason> &reasons)
{
	verdict v = verdict::passed;
	for (const reason &r : reasons)
		if (r.severity > v)
			v = r.severity;
	return v;
}

int mask_of(const std::vector<reason> &reasons)
{
	int mask = 0;
	for (const reason &r : reasons)
		mask |= r.bit;
	return mask;
}

const char *verdict_name(verdict v)
{
	switch (v) {
	case verdict::passed:
		return "PASSED";
	case verdict::warning:
		return "WARNING";
	case verdict::failed:
		break;
	}
	return "FAILED";
}

const char *severity_word(verdict v)
{
	return v == verdict::failed ? "failed" : "warning";
}
