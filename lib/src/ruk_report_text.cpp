/*
 * Pieces every report shares: the bounded appending formatter, relative
 * uptimes, time stamps (relative to the card's start or calendar times),
 * the status-flag pairs of the information report and the clean-up of
 * serial-number text. A report is built as count += ruk_snprintf(buffer +
 * count, length - count, ...): a piece that does not fit adds nothing, so
 * count stays below length and the text stays terminated.
 */
#include <stdarg.h>
#include <stdio.h>
#include <time.h>
#include "ruk_log.h"
#include "ruklib.h"
#include "ruk_report_text.h"

using namespace ruk_internal;

using ruk_internal::log_err;
using ruk_internal::log_errno;

/* Time units of relative texts; months and years are fixed-length. */
static constexpr u32_t SECS_MIN = 60;
static constexpr u32_t SECS_HOUR = 3600;
static constexpr u32_t SECS_DAY = 86400;
static constexpr u32_t SECS_MONTH = 30 * SECS_DAY;
static constexpr u32_t SECS_YEAR = 365 * SECS_DAY;
/* Time stamps above ten such years are seconds since 1970 (UTC). */
static constexpr u32_t CALENDAR_AFTER = 10 * SECS_YEAR;

int ruk_internal::rk_vsnprintf(char *str, u32_t len, const char *fmt, va_list ap)
{
	int n = vsnprintf(str, len, fmt, ap);
	/* A negative result compares as a huge number: an output error adds nothing. */
	if (static_cast<u32_t>(n) < len)
		return n;
	return 0;
}

int ruk_snprintf(char *str, u32_t len, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	int n = rk_vsnprintf(str, len, fmt, ap);
	va_end(ap);
	return n;
}

void ruk_internal::report_add(report_buf *r, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	r->count += static_cast<u32_t>(rk_vsnprintf(r->tail(), r->room(), fmt, ap));
	va_end(ap);
}

int ruk_internal::rel_time2str(u32_t t, char *str, u32_t len, const char *singular, const char *plural)
{
	if (t == 0)
		return 0;
	return ruk_snprintf(str, len, "%u %s ", t, t == 1 ? singular : plural);
}

int ruk_relative_time2str(uint32_t uptime, char *str, uint32_t len)
{
	if (uptime == 0)
		return ruk_snprintf(str, len, "0");

	int count = rel_time2str(uptime / SECS_DAY, str, len, "day", "days");
	uptime %= SECS_DAY;
	u32_t hours = uptime / SECS_HOUR;
	uptime %= SECS_HOUR;
	if (hours != 0)
		return count + ruk_snprintf(str + count, len - count, "%02u:%02u:%02u", hours,
					   uptime / SECS_MIN, uptime % SECS_MIN);

	count += rel_time2str(uptime / SECS_MIN, str + count, len - count, "min", "mins");
	count += rel_time2str(uptime % SECS_MIN, str + count, len - count, "sec", "secs");
	/* Every term ends with a blank; the last one is not wanted. */
	if (count > 0)
		str[count - 1] = '\0';
	return count;
}

u32_t ruk_internal::print_status_bit(char *buffer, u32_t length, u32_t flags, u32_t bit, const char *str,
		       const char *true_state, const char *false_state)
{
	return ruk_snprintf(buffer, length, ",\"%s\":\"%s\"", str,
			   (flags & bit) ? true_state : false_state);
}

/*
 * One row per pair, in report order. A row with alt_bit gives alt_text in
 * place of set_text while alt_bit is set too: a card whose data is not
 * valid needs a ten-minute power cycle only while its data state is clean.
 */
struct status_pair {
	const char *key;
	u32_t bit;
	const char *set_text;
	const char *clear_text;
	u32_t alt_bit;
	const char *alt_text;
};

static constexpr status_pair g_status_pairs[] = {
	{"dataValid", RUK_FLAG_DATA_INVALID, "No (10 min Power cycle needed)", "Yes",
	 RUK_FLAG_DATA_DIRTY, "No"},
	{"dataState", RUK_FLAG_DATA_DIRTY, "Dirty", "Clean", 0, nullptr},
	{"writeReady", RUK_FLAG_WRITE_READY, "Yes", "No", 0, nullptr},
	{"ssdConnected", RUK_FLAG_SSD_CONNECTED, "Yes", "No", 0, nullptr},
	{"supercapConnected", RUK_FLAG_SCAP_CONNECTED, "Yes", "No", 0, nullptr},
	{"supercapCharging", RUK_FLAG_SCAP_CHARGING, "Yes", "No", 0, nullptr},
	{"supercapDischarge", RUK_FLAG_SCAP_DISCHARGE, "On", "Off", 0, nullptr},
	{"onlineHealthCheck", RUK_FLAG_ONLINE_HCHK_OK, "Yes", "No", 0, nullptr},
	{"hostDma", RUK_FLAG_HOST_DMA_INIT, "Initialized", "Not Initialized", 0, nullptr},
};

u32_t ruk_internal::print_status_flags(char *buffer, u32_t length, u32_t flags)
{
	u32_t count = 0;
	for (const status_pair &p : g_status_pairs) {
		const char *set_text = (p.alt_bit & flags) ? p.alt_text : p.set_text;
		count += print_status_bit(buffer + count, length - count, flags, p.bit, p.key,
					  set_text, p.clear_text);
	}
	return count;
}

/* Printable as in the C locale, whatever locale the process runs in. */
static bool printable_c(char c)
{
	auto u = static_cast<unsigned char>(c);
	return u >= 0x20 && u < 0x7F;
}

void ruk_internal::rc_check_sn(char *sn, u32_t size)
{
	for (u32_t i = 0; i < size; i++) {
		if (!printable_c(sn[i])) {
			sn[i] = '\0';
			return;
		}
	}
}

void ruk_internal::epoch_to_str(u32_t uptime, char *str, u32_t len)
{
	if (len == 0)
		return;
	str[0] = '\0';
	time_t t = static_cast<time_t>(uptime);
	struct tm tm_buf;
	struct tm *tm = localtime_r(&t, &tm_buf);
	if (tm == nullptr) {
		log_errno("localtime");
		return;
	}
	if (strftime(str, len, "%Y-%m-%d %H:%M:%S", tm) == 0)
		log_err("strftime returned 0");
}

u32_t ruk_internal::print_time_digits(char *str, u32_t len, u32_t digit, char sep, u32_t *leading_zero,
			u32_t yr)
{
	if (*leading_zero == 0 && digit == 0)
		return ruk_snprintf(str, len, yr ? "____%c" : "__%c", sep);
	if (digit != 0)
		(*leading_zero)++;
	return ruk_snprintf(str, len, "%02u%c", digit, sep);
}

/* One field of a relative time stamp: its unit, separator and whether it is the year. */
struct time_field {
	u32_t unit;
	char sep;
	u32_t yr;
};

static constexpr time_field g_time_fields[] = {
	{SECS_YEAR, '-', 1}, {SECS_MONTH, '-', 0}, {SECS_DAY, ' ', 0},
	{SECS_HOUR, ':', 0}, {SECS_MIN, ':', 0},
};

int ruk_stamp_is_calendar(u32_t stamp)
{
	return stamp > CALENDAR_AFTER;
}

int64_t ruk_stamp_unix_time(u32_t stamp, u32_t uptime, int64_t now)
{
	if (ruk_stamp_is_calendar(stamp))
		return stamp;
	return now + (int64_t{stamp} - int64_t{uptime});
}

void ruk_uptime_to_str(u32_t uptime, char *str, u32_t len)
{
	if (ruk_stamp_is_calendar(uptime)) {
		epoch_to_str(uptime, str, len);
		return;
	}
	if (len == 0)
		return;
	str[0] = '\0';
	u32_t leading_zero = 0;
	u32_t count = 0;
	for (const time_field &f : g_time_fields) {
		count += print_time_digits(str + count, len - count, uptime / f.unit, f.sep,
					   &leading_zero, f.yr);
		uptime %= f.unit;
	}
	/* The seconds are always written as two digits. */
	leading_zero = 1;
	count += print_time_digits(str + count, len - count, uptime, ' ', &leading_zero, 0);
	if (count > 0 && str[count - 1] == ' ')
		str[count - 1] = '\0';
}
