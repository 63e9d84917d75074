/*
 * Report pieces (ruk_report_text.cpp and the report files that print one
 * kind of line).
 */
#ifndef RUK_REPORT_TEXT_H
#define RUK_REPORT_TEXT_H

#include <stdarg.h>
#include <stddef.h>
#include "ruklib.h"

/* Room for one time or period text. */
#define RUK_TIME_TEXT_LEN 256u
/* Working buffers of the event, error-block and thermal reports, in bytes. */
#define RUK_EVENT_BUF_LEN 32768u
#define RUK_ERRBLK_BUF_LEN 8192u
#define RUK_THERMAL_BUF_LEN (RUK_THERMAL_MAX_RECS * sizeof(ruk_temprec_t))

namespace ruk_internal {

/* A report under construction. */
struct report_buf {
	char *buffer;
	u32_t length;
	u32_t count;  /* characters written; always below length */

	char *tail() const { return buffer + count; }
	u32_t room() const { return length - count; }
};

int rk_vsnprintf(char *str, u32_t len, const char *fmt, va_list ap)
	__attribute__((format(printf, 3, 0)));
void report_add(report_buf *r, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/*
 * Fixed texts are looked up through this: an index past the table gives
 * the placeholder instead of a read past the end.
 */
template <size_t N>
constexpr const char *text_at(const char *const (&table)[N], u32_t index,
			      const char *placeholder = "Unknown")
{
	return index < N ? table[index] : placeholder;
}

int rel_time2str(u32_t t, char *str, u32_t len, const char *singular, const char *plural);
u32_t print_status_bit(char *buffer, u32_t length, u32_t flags, u32_t bit, const char *str,
		       const char *true_state, const char *false_state);
u32_t print_status_flags(char *buffer, u32_t length, u32_t flags);
void rc_check_sn(char *sn, u32_t size);
void epoch_to_str(u32_t uptime, char *str, u32_t len);
u32_t print_time_digits(char *str, u32_t len, u32_t digit, char sep, u32_t *leading_zero,
			u32_t yr);
u32_t print_scap_health(char *buffer, u32_t length, u32_t life);
u32_t print_event(char *buffer, u32_t length, ruk_event_t *event);
u32_t print_event_data(char *str, u32_t len, u32_t event, u32_t data);
u32_t print_thermal_rec(char *buffer, u32_t length, ruk_temprec_t *record);

}  // namespace ruk_internal

#endif /* RUK_REPORT_TEXT_H */
