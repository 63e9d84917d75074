/*
 * The thermal log report: a heading and one line per record the driver
 * returns (time stamp, average, maximum and minimum temperature with the
 * hours they were reached); optionally the records shown are then dropped
 * from the card.
 */
#include <stdlib.h>
#include <memory>
#include "ruklib.h"
#include "ruklib_priv.h"

u32_t print_thermal_rec(char *buffer, u32_t length, ruk_temprec_t *record)
{
	char stamp[RUK_TIME_TEXT_LEN];
	uptime_to_str(record->rt_time, stamp, sizeof(stamp));
	report_buf r{buffer, length, 0};
	report_add(&r, "[%s] ", stamp);
	report_add(&r, "%4uC %4uC (%02u) %4uC (%02u)\n", static_cast<u32_t>(record->rt_avg_temp),
		   static_cast<u32_t>(record->rt_max_temp), static_cast<u32_t>(record->rt_max_ts),
		   static_cast<u32_t>(record->rt_min_temp), static_cast<u32_t>(record->rt_min_ts));
	return r.count;
}

int ruk_print_thermal_log(int fd, char *buffer, u32_t length, int clear)
{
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
	for (u32_t i = 0; i < n; i++)
		r.count += print_thermal_rec(r.tail(), r.room(), &records.get()[i]);
	if (clear)
		ruk_clear_thermal_log(fd, n);
	return 0;
}
