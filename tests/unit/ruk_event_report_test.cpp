/*
 * Event lines: names by event number (table, unknown, firmware-internal),
 * every way of showing the data word, and a line cut off by a short buffer.
 * Pure functions; no card needed.
 */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ruk_report_text.h"

using namespace ruk_internal;

namespace {

class EventText : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Expected times are written in UTC. tzset makes the C library take up the new TZ, which
		// localtime_r need not do by itself.
		setenv("TZ", "UTC", 1);
		tzset();
	}
};

std::string event_line(u32_t time, u32_t num, u32_t data)
{
	// Fields not set here stay zero. The returned count must equal strlen, so it leaves out the
	// terminator.
	ruk_event_t ev{};
	ev.e_time = time;
	// The event number is 16 bits wide in the record, so 65535 is the largest a row can use.
	ev.e_num = static_cast<u16_t>(num);
	ev.e_data = data;
	char buf[512];
	u32_t count = print_event(buf, sizeof(buf), &ev);
	EXPECT_EQ(count, strlen(buf));
	return buf;
}

/* The event name padded to 40 columns, as every line shows it. */
std::string padded(const std::string &name)
{
	// "FW Bootup" has 9 characters and gets 31 spaces. The test on size keeps the unsigned
	// subtraction from wrapping for a name over 40 characters.
	return name + std::string(name.size() < 40 ? 40 - name.size() : 0, ' ');
}

}  // namespace

// In events 36 to 38 and 58 the low 16 bits are millivolts and the top 8 a hex code; bits 16 to 23
// are not shown, as the 0x550000 row proves. Events 52 and 53 split the word into two 16-bit
// halves, low half first.
TEST_F(EventText, DataShownByEventNumber)
{
	struct data_case {
		u32_t event;
		u32_t data;
		const char *text;
	};
	// For events 40 and 41 the low 13 bits are millivolts and the rest counts 64 KB units: 0x2FA0
	// is 1 << 13 plus 4000. A count of 0 shows as 8 KB, 15 as 960 KB and 48 as 3 MB. With all bits
	// set, 524287 units come to just under 32768 MB and are cut down to 32767.
	const std::vector<data_case> cases = {
		{8, 4000, "4000 mV"},
		{47, 4950, "4950 mV"},
		{14, 85, "85 C"},
		{32, 0x1E, "0x0000001E"},
		{36, 4000 | (0x12u << 24), "4000 mV, 0x12"},
		{37, 4100 | (0xABu << 24) | 0x550000, "4100 mV, 0xab"},
		{38, 3900, "3900 mV, 0x0"},
		{58, 0xFFFF | (0x1u << 24), "65535 mV, 0x1"},
		{40, 0x2FA0, "4000 mV, 64 KB [0x2FA0]"},
		{41, 0x2FA0, "4000 mV, 64 KB [0x2FA0]"},
		{41, 0xFA0, "4000 mV, 8 KB [0xFA0]"},
		{41, (48u << 13) | 4000, "4000 mV, 3 MB  [0x60FA0]"},
		{40, (15u << 13) | 100, "100 mV, 960 KB [0x1E064]"},
		{41, 0xFFFFFFFF, "8191 mV, 32767 MB  [0xFFFFFFFF]"},
		{46, 0, "Warm Boot"},
		{46, 1, "Cold Boot"},
		{52, (4800u << 16) | 38, "38 F, 4800 mV"},
		{53, (5000u << 16) | 4900, "4900 mV, 5000 mV"},
		{56, 3725, "[____-__-__ 01:02:05]"},
		{56, 1700000000, "[2023-11-14 22:13:20]"},
		{0, 0, "0x0"},
		{1, 0xDEAD, "0xDEAD"},
		{20, 7, "0x7"},
		{59, 0, "0x0"},
		{60, 5, "0x5"},
		{61440 + 5, 0xABC, "0xABC"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "event " << c.event << " data " << c.data);
		char buf[256];
		EXPECT_EQ(print_event_data(buf, sizeof(buf), c.event, c.data), strlen(c.text));
		EXPECT_STREQ(buf, c.text);
	}
}

TEST_F(EventText, NamesByEventNumber)
{
	struct name_case {
		u32_t event;
		const char *name;
	};
	// Numbers 60 to 61439 are unknown and print as they are. From 61440 on, the name shows the
	// distance from 61440, so 65535 gives 4095. Events 0 and 20 have an empty name, which leaves
	// 40 blanks in the line.
	const std::vector<name_case> cases = {
		{0, ""},
		{1, "DRAM ECC Error"},
		{14, "Max Temperature Alert"},
		{20, ""},
		{32, "Device Write Ready"},
		{41, "Data Backup Completed"},
		{57, "Supercap Not Healthy for auto measurement"},
		{59, "Event Log Initialized"},
		{60, "Unknown Event [60]"},
		{61439, "Unknown Event [61439]"},
		{61440, "FW Internal Event [0]"},
		{61440 + 5, "FW Internal Event [5]"},
		{65535, "FW Internal Event [4095]"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.event);
		std::string line = event_line(3725, c.event, 0x10);
		char data[256];
		// The data text is taken from print_event_data itself, so this test checks names and
		// layout and leaves the data formats to DataShownByEventNumber.
		print_event_data(data, sizeof(data), c.event, 0x10);
		EXPECT_EQ(line, "[____-__-__ 01:02:05]: " + padded(c.name) + " - " + data + "\n");
	}
}

/* A name longer than 40 columns is not cut; the separator follows it. */
TEST_F(EventText, LongNameIsNotCut)
{
	std::string line = event_line(0, 57, 3);
	EXPECT_EQ(line, "[____-__-__ __:__:00]: Supercap Not Healthy for auto measurement - 0x3\n");
}

// Small times show elapsed units and blank out those not reached: 2 fills in the seconds alone,
// and 86400, one full day, shows day 01. A large time such as 1700000000 prints as a calendar
// date.
TEST_F(EventText, WholeLines)
{
	EXPECT_EQ(event_line(2, 46, 0), "[____-__-__ __:__:02]: " + padded("FW Bootup") +
						" - Warm Boot\n");
	EXPECT_EQ(event_line(1700000000, 36, 4000 | (0x12u << 24)),
		  "[2023-11-14 22:13:20]: " + padded("Power Loss Detected") + " - 4000 mV, 0x12\n");
	EXPECT_EQ(event_line(86400, 41, 0x2FA0),
		  "[____-__-01 00:00:00]: " + padded("Data Backup Completed") +
			  " - 4000 mV, 64 KB [0x2FA0]\n");
}

/* A line that does not fit loses pieces but stays terminated. */
TEST_F(EventText, CutOffLineStaysTerminated)
{
	ruk_event_t ev{};
	ev.e_time = 3725;
	ev.e_num = 46;
	char buf[80];
	memset(buf, 'Z', sizeof(buf));
	// The function is told of 50 bytes out of 80, so the 30 bytes of 'Z' behind them reveal a
	// write past the limit.
	const u32_t len = 50;
	u32_t count = print_event(buf, len, &ev);
	EXPECT_LT(count, len);
	EXPECT_EQ(buf[count], '\0');
	/* The padded name did not fit; the shorter data piece after it did. */
	EXPECT_EQ(std::string(buf, count), "[____-__-__ 01:02:05]: Warm Boot\n");
	EXPECT_EQ(std::string(buf + len, sizeof(buf) - len), std::string(sizeof(buf) - len, 'Z'));
}

TEST(ThermalText, RecordLine)
{
	// This suite has no fixture, so it sets the time zone itself.
	setenv("TZ", "UTC", 1);
	tzset();
	struct rec_case {
		u32_t time, avg, max, max_hr, min, min_hr;
		const char *text;
	};
	// Temperatures are right-aligned to three digits, which the 255 and 127 row fills completely;
	// the hours in brackets are padded with a zero, so 3 becomes 03.
	const std::vector<rec_case> cases = {
		{3600, 30, 45, 14, 20, 3, "[____-__-__ 01:00:00]   30C   45C (14)   20C (03)\n"},
		{0, 0, 0, 0, 0, 0, "[____-__-__ __:__:00]    0C    0C (00)    0C (00)\n"},
		{1700000000, 255, 127, 31, 127, 31,
		 "[2023-11-14 22:13:20]  255C  127C (31)  127C (31)\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ruk_temprec_t rec{};
		rec.rt_time = c.time;
		rec.rt_avg_temp = c.avg;
		rec.rt_max_temp = c.max;
		rec.rt_max_ts = c.max_hr;
		rec.rt_min_temp = c.min;
		rec.rt_min_ts = c.min_hr;
		char buf[256];
		EXPECT_EQ(print_thermal_rec(buf, sizeof(buf), &rec), strlen(c.text));
		EXPECT_STREQ(buf, c.text);
	}
}

TEST(ScapHealth, TextByIndicator)
{
	struct health_case {
		u32_t life;
		const char *text;
	};
	// Indicators 1 to 5 have a text. The rows for 0, 6, 9 and the largest 32-bit value check both
	// sides of that range.
	const std::vector<health_case> cases = {
		{0, "(Invalid Health Indicator)"}, {1, "Very Good"}, {2, "Good"},
		{3, "Fair"}, {4, "Low"}, {5, "Degraded"},
		{6, "(Invalid Health Indicator)"}, {9, "(Invalid Health Indicator)"},
		{0xFFFFFFFF, "(Invalid Health Indicator)"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.life);
		char buf[128];
		// The leading comma lets the text follow an earlier member of a JSON object.
		std::string want = std::string(",\"health\":\"") + c.text + "\"";
		EXPECT_EQ(print_scap_health(buf, sizeof(buf), c.life), want.size());
		EXPECT_EQ(buf, want);
	}
}
