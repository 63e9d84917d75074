/*
 * The thermal log report: a heading and one line per record the driver
 * returns (time stamp, average, maximum and minimum temperature with the
 * hours they were reached); optionally the records shown are then dropped
 * from the card. A program that writes the report out itself takes it
 * without dropping and clears, by the count shown, once the text reached
 * its reader. Dropping holds the card's lock from reading the records to
 * the clear, as the event report does, so two programs clearing at once
 * show each record once.
 */
#include <stdlib.h>
#include <memory>
#include "ruklib.h"
#include "ruk_guards.h"
#include "ruk_report_text.h"

using namespace ruk_internal;

u32_t ruk_internal::print_thermal_rec(char *buffer, u32_t length, ruk_temprec_t *record)
{
	char stamp[RUK_TIME_TEXT_LEN];
	ruk_uptime_to_str(record->rt_time, stamp, sizeof(stamp));
	report_buf r{buffer, length, 0};
	report_add(&r, "[%s] ", stamp);
	report_add(&r, "%4uC %4uC (%02u) %4uC (%02u)\n", static_cast<u32_t>(record->rt_avg_temp),
		   static_cast<u32_t>(record->rt_max_temp), static_cast<u32_t>(record->rt_max_ts),
		   static_cast<u32_t>(record->rt_min_temp), static_cast<u32_t>(record->rt_min_ts));
	return r.count;
}

/* Room for one whole record line. */
static constexpr u32_t THERMAL_LINE_MAX = RUK_TIME_TEXT_LEN + 64;

int ruk_report_thermal_log(int fd, char *buffer, u32_t length, uint32_t *nr_shown)
{
	*nr_shown = 0;
	std::unique_ptr<ruk_temprec_t, decltype(&free)> records(
		static_cast<ruk_temprec_t *>(malloc(RUK_THERMAL_BUF_LEN)), &free);
	if (!records)
		return -1;
	u32_t n = 0;
	int ret = ruk_read_thermal_log(fd, records.get(), &n);
	if (ret != 0)
		return ret;

	report_buf r{buffer, length, 0};
	if (n == 0) {
		report_add(&r, "No entries in thermal log\n");
		return 0;
	}
	/* A driver that claims more than the array holds gets only what fits shown and dropped. */
	if (n > RUK_THERMAL_MAX_RECS)
		n = RUK_THERMAL_MAX_RECS;
	report_add(&r, "%21s %5s %5s %4s %5s %4s\n", "Timestamp", "Avg", "Max", "(HR)", "Min", "(HR)");
	/* Whole lines only, up to the first that does not fit: the count shown is what may be dropped. */
	for (u32_t i = 0; i < n; i++) {
		char line[THERMAL_LINE_MAX];
		u32_t len = print_thermal_rec(line, sizeof(line), &records.get()[i]);
		if (len == 0 || len >= r.room())
			break;
		report_add(&r, "%s", line);
		*nr_shown = i + 1;
	}
	return 0;
}

int ruk_print_thermal_log(int fd, char *buffer, u32_t length, int clear)
{
	u32_t shown = 0;
	/* Showing without consuming changes nothing and takes no lock. */
	if (!clear)
		return ruk_report_thermal_log(fd, buffer, length, &shown);
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	int ret = ruk_report_thermal_log(fd, buffer, length, &shown);
	/* Only what was shown is consumed; a refused clear is the call's failure, the text stays. */
	if (ret == 0 && shown > 0)
		ret = ruk_clear_thermal_log(fd, shown);
	return ret;
}
