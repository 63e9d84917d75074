/*
 * The event log report: one line per unread event of the card's ring,
 * oldest first, with its time stamp, its name and its data word shown the
 * way its event number calls for; optionally the events shown are then
 * consumed. A program that writes the report out itself takes it without
 * consuming and clears, by the count shown, once the text reached its
 * reader. Event names and data formats are one table indexed by the event
 * number; numbers past the table are named by formula and shown in hex.
 * Consuming holds the card's lock from reading the events to moving the
 * read pointer (the caller's, when it clears itself), so two programs
 * clearing at once show each event once.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <memory>
#include "ruklib.h"
#include "ruk_guards.h"
#include "ruk_report_text.h"

using namespace ruk_internal;

/* How an event's data word is shown. */
enum class ev_data : u8_t {
	hex,          /* 0x%X, the whole word */
	hex8,         /* 0x%08X */
	voltage,      /* mV */
	temperature,  /* degrees C */
	volt_code,    /* voltage in bits 0-15, a code in bits 24-31 */
	volt_offset,  /* voltage in bits 0-12, DRAM offset in bits 13-31 */
	boot_kind,    /* cold or warm boot */
	cap_volt,     /* capacitance in bits 0-15, voltage in bits 16-31 */
	two_volts,    /* voltages in bits 0-15 and 16-31 */
	time_stamp,   /* a time stamp as the event's own */
};

struct event_def {
	const char *text;
	ev_data data;
};

/* Indexed by event number; rows without a name are numbers the firmware does not use. */
static constexpr event_def g_events[] = {
	{"", ev_data::hex},
	{"DRAM ECC Error", ev_data::hex},
	{"FW Crashed", ev_data::hex},
	{"SSD Not Detected", ev_data::hex},
	{"SSD Not Responding", ev_data::hex},
	{"SSD IO Fails", ev_data::hex},
	{"SSD End of Life Reached", ev_data::hex},
	{"Supercap Not Connected", ev_data::hex},
	{"Supercap Voltage Low", ev_data::voltage},
	{"Supercap Degraded", ev_data::hex},
	{"Memory Test Failed", ev_data::hex},                   /* 10 */
	{"Data Backup Failed", ev_data::hex},
	{"Data Restore Failed", ev_data::hex},
	{"Data Loss Detected", ev_data::hex},
	{"Max Temperature Alert", ev_data::temperature},
	{"", ev_data::hex},                                     /* 15 to 31: unused */
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},                                     /* 20 */
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},
	{"", ev_data::hex},                                     /* 30 */
	{"", ev_data::hex},
	{"Device Write Ready", ev_data::hex8},
	{"Backup/Restore Error was cleared", ev_data::hex},
	{"SSD FW updated", ev_data::hex},
	{"SSD Formatted", ev_data::hex},
	{"Power Loss Detected", ev_data::volt_code},
	{"Power On Detected", ev_data::volt_code},
	{"PCI-E Reset", ev_data::volt_code},
	{"User/FW triggered CPU Reset", ev_data::hex},
	{"Data Backup Started", ev_data::volt_offset},          /* 40 */
	{"Data Backup Completed", ev_data::volt_offset},
	{"Data Restore Started", ev_data::hex},
	{"Data Restore Completed", ev_data::hex},
	{"User enabled forced ECC option", ev_data::hex},
	{"User disabled forced ECC option", ev_data::hex},
	{"FW Bootup", ev_data::boot_kind},
	{"Supercap Voltage", ev_data::voltage},
	{"Host DMA Initialized", ev_data::hex},
	{"Memory Test Started", ev_data::hex},
	{"Memory Test Completed", ev_data::hex},                /* 50 */
	{"Error Injected", ev_data::hex},
	{"Supercap Health", ev_data::cap_volt},
	{"Supercap Health Check Started", ev_data::two_volts},
	{"VPD Not Programmed", ev_data::hex},
	{"PCIE Link State", ev_data::hex},
	{"Time Synced with Host", ev_data::time_stamp},
	{"Supercap Not Healthy for auto measurement", ev_data::hex},
	{"Hard Reset by host", ev_data::volt_code},
	{"Event Log Initialized", ev_data::hex},
	{"Unknown Event", ev_data::hex},                        /* 60: end marker */
};

static_assert(sizeof(g_events) / sizeof(g_events[0]) == RUKEV_LAST_ENTRY + 1,
	      "one row per event number up to the end marker");

/* Event names are formatted into a text of at most this many characters. */
static constexpr size_t EVENT_NAME_MAX = 64;

static ev_data data_kind(u32_t event)
{
	return event < RUKEV_LAST_ENTRY ? g_events[event].data : ev_data::hex;
}

/*
 * Backup start and end: the DRAM offset reached is data bits 13 to 31 in
 * 64 KiB units. Below a megabyte it is shown in kilobytes, where an offset
 * of 0 reads as 8 KB.
 */
static u32_t print_volt_offset(char *str, u32_t len, u32_t data)
{
	u32_t mv = data & 0x1FFF;
	u64_t offset = u64_t{data & ~0x1FFFu} * 8;
	u32_t mb = static_cast<u32_t>(offset >> 20);
	u32_t kb = static_cast<u32_t>((offset >> 10) % 1024);

	u32_t count = ruk_snprintf(str, len, "%u mV, ", mv);
	if (mb != 0)
		count += ruk_snprintf(str + count, len - count, "%u MB ", mb);
	else
		count += ruk_snprintf(str + count, len - count, "%u KB", kb != 0 ? kb : 8);
	count += ruk_snprintf(str + count, len - count, " [0x%X]", data);
	return count;
}

u32_t ruk_internal::print_event_data(char *str, u32_t len, u32_t event, u32_t data)
{
	u32_t lo = data & 0xFFFF;
	u32_t hi = data >> 16;
	switch (data_kind(event)) {
	case ev_data::hex8:
		return ruk_snprintf(str, len, "0x%08X", data);
	case ev_data::voltage:
		return ruk_snprintf(str, len, "%u mV", data);
	case ev_data::temperature:
		return ruk_snprintf(str, len, "%u C", data);
	case ev_data::volt_code:
		return ruk_snprintf(str, len, "%u mV, 0x%x", lo, data >> 24);
	case ev_data::volt_offset:
		return print_volt_offset(str, len, data);
	case ev_data::boot_kind:
		return ruk_snprintf(str, len, "%s", data ? "Cold Boot" : "Warm Boot");
	case ev_data::cap_volt:
		return ruk_snprintf(str, len, "%u F, %u mV", lo, hi);
	case ev_data::two_volts:
		return ruk_snprintf(str, len, "%u mV, %u mV", lo, hi);
	case ev_data::time_stamp: {
		char stamp[RUK_TIME_TEXT_LEN];
		ruk_uptime_to_str(data, stamp, sizeof(stamp));
		return ruk_snprintf(str, len, "[%s]", stamp);
	}
	case ev_data::hex:
		break;
	}
	return ruk_snprintf(str, len, "0x%X", data);
}

static void event_name(u32_t event, char *name, size_t size)
{
	if (event < RUKEV_LAST_ENTRY)
		snprintf(name, size, "%s", g_events[event].text);
	else if (event < RUKEV_DEV_EVENT)
		snprintf(name, size, "Unknown Event [%u]", event);
	else
		snprintf(name, size, "FW Internal Event [%u]", event - RUKEV_DEV_EVENT);
}

u32_t ruk_internal::print_event(char *buffer, u32_t length, ruk_event_t *event)
{
	char stamp[RUK_TIME_TEXT_LEN];
	char name[EVENT_NAME_MAX + 1];
	char data[RUK_TIME_TEXT_LEN];
	ruk_uptime_to_str(event->e_time, stamp, sizeof(stamp));
	event_name(event->e_num, name, sizeof(name));
	data[0] = '\0';
	print_event_data(data, sizeof(data), event->e_num, event->e_data);

	report_buf r{buffer, length, 0};
	report_add(&r, "[%s]: ", stamp);
	report_add(&r, "%-40s - ", name);
	report_add(&r, "%s\n", data);
	return r.count;
}

using events_ptr = std::unique_ptr<ruk_event_t, decltype(&free)>;

/* Room for one whole event line: time stamp, name and data texts with their separators. */
static constexpr u32_t EVENT_LINE_MAX = 2 * RUK_TIME_TEXT_LEN + EVENT_NAME_MAX + 16;

int ruk_report_events(int fd, char *buffer, u32_t length, uint32_t *nr_shown)
{
	*nr_shown = 0;
	events_ptr events(static_cast<ruk_event_t *>(malloc(RUK_EVENT_BUF_LEN)), &free);
	if (!events)
		return -1;
	u32_t n = 0;
	int ret = ruk_get_events(fd, events.get(), RUK_EVENT_BUF_LEN / sizeof(ruk_event_t), &n);
	if (ret != 0)
		return ret;

	report_buf r{buffer, length, 0};
	if (n == 0) {
		report_add(&r, "No new event\n");
		return 0;
	}
	/*
	 * Whole lines only, oldest first, up to the first that does not fit:
	 * the count shown is what may be consumed, and consuming goes by count
	 * from the oldest.
	 */
	for (u32_t i = 0; i < n; i++) {
		char line[EVENT_LINE_MAX];
		u32_t len = print_event(line, sizeof(line), &events.get()[i]);
		if (len == 0 || len >= r.room())
			break;
		report_add(&r, "%s", line);
		*nr_shown = i + 1;
	}
	return 0;
}

int ruk_print_events(int fd, char *buffer, u32_t length, int clear)
{
	u32_t shown = 0;
	/* Showing without consuming changes nothing and takes no lock. */
	if (!clear)
		return ruk_report_events(fd, buffer, length, &shown);
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	int ret = ruk_report_events(fd, buffer, length, &shown);
	/* Only what was shown is consumed; a refused clear is the call's failure, the text stays. */
	if (ret == 0 && shown > 0)
		ret = ruk_clear_events(fd, shown);
	return ret;
}
