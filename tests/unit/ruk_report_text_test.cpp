/*
 * Report text pieces: the bounded appending formatter, relative uptimes,
 * time stamps (relative and calendar), the status-flag pairs and the
 * serial-number clean-up. Pure functions; no card needed.
 */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ruk_report_text.h"

using namespace ruk_internal;

// Checks a set of text formatters by giving them buffers of chosen length and comparing the text
// left there, in many tests together with the returned count. That count matters because a caller
// adds it to its offset to append the next piece, so a piece that does not fit must count as
// nothing. Several buffers are filled with a marker byte first, so a missing terminator or a write
// past the given length shows. The calendar tests also depend on the process's time zone, which
// their fixture sets before each of them.
TEST(RkSnprintf, TextOfLenMinusOneFits)
{
	char buf[8];
	EXPECT_EQ(ruk_snprintf(buf, sizeof(buf), "%s", "abcdefg"), 7);
	EXPECT_STREQ(buf, "abcdefg");
}

TEST(RkSnprintf, TextOfLenIsDroppedButTerminated)
{
	char buf[8];
	// Eight characters and a terminator need nine bytes. The cut text stays in the buffer but
	// counts as 0, so the next append overwrites it.
	EXPECT_EQ(ruk_snprintf(buf, sizeof(buf), "%s", "abcdefgh"), 0);
	EXPECT_STREQ(buf, "abcdefg");
}

TEST(RkSnprintf, ZeroLengthWritesNothing)
{
	char buf[4] = {'x', 'x', 'x', 'x'};
	EXPECT_EQ(ruk_snprintf(buf, 0, "%s", "a"), 0);
	// The array has no terminator, so it is compared by explicit length.
	EXPECT_EQ(std::string(buf, 4), "xxxx");
}

TEST(RkSnprintf, DroppedPieceDoesNotStopLaterOnes)
{
	char buf[10];
	u32_t count = 0;
	count += ruk_snprintf(buf + count, sizeof(buf) - count, "%s", "abc");
	// Twelve characters do not fit in the seven bytes left, so count stays 3 and "de" then lands
	// at offset 3, over the cut text.
	count += ruk_snprintf(buf + count, sizeof(buf) - count, "%s", "toolongpiece");
	count += ruk_snprintf(buf + count, sizeof(buf) - count, "%s", "de");
	EXPECT_EQ(count, 5u);
	EXPECT_STREQ(buf, "abcde");
}

TEST(RelTime, OneTermOrNothing)
{
	struct rel_case {
		u32_t t;
		const char *text;
	};
	const std::vector<rel_case> cases = {{0, ""}, {1, "1 day "}, {2, "2 days "}, {40, "40 days "}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.t);
		// Starts empty, so the row for 0 has a terminated text to compare even if nothing is
		// written.
		char buf[32] = "";
		EXPECT_EQ(rel_time2str(c.t, buf, sizeof(buf), "day", "days"),
			  static_cast<int>(strlen(c.text)));
		EXPECT_STREQ(buf, c.text);
	}
}

/* The count still includes the blank that ended the last word term. */
TEST(RelativeTime, DaysAndClockTime)
{
	struct uptime_case {
		u32_t uptime;
		const char *text;
		int count;
	};
	// Below an hour the rest of a day is told in words, from an hour on as a clock. 93784 is 86400
	// + 7384, and 7384 s is 02:03:04; "1 day " counts 6 and the clock 8, giving 14. A clock adds
	// no closing blank, while "1 sec" counts 6.
	const std::vector<uptime_case> cases = {
		{0, "0", 1},
		{1, "1 sec", 6},
		{59, "59 secs", 8},
		{60, "1 min", 6},
		{61, "1 min 1 sec", 12},
		{120, "2 mins", 7},
		{3600, "01:00:00", 8},
		{43200, "12:00:00", 8},
		{86400, "1 day", 6},
		{86400 + 60, "1 day 1 min", 12},
		{86400 + 3661, "1 day 01:01:01", 14},
		{2 * 86400 + 61, "2 days 1 min 1 sec", 19},
		{1209600, "14 days", 8},
		{93784, "1 day 02:03:04", 14},
		{4294967295u, "49710 days 06:28:15", 19},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.uptime);
		char buf[256];
		memset(buf, 'Z', sizeof(buf));
		EXPECT_EQ(ruk_relative_time2str(c.uptime, buf, sizeof(buf)), c.count);
		EXPECT_STREQ(buf, c.text);
	}
}

TEST(TimeDigits, PlaceholdersUntilTheFirstNonZeroField)
{
	char buf[16];
	// Carried from call to call: it stays 0 while the fields are zero, and the first non-zero
	// field sets it to 1, after which zeros print as digits.
	u32_t lz = 0;
	EXPECT_EQ(print_time_digits(buf, sizeof(buf), 0, '-', &lz, 1), 5u);
	EXPECT_STREQ(buf, "____-");
	EXPECT_EQ(print_time_digits(buf, sizeof(buf), 0, ':', &lz, 0), 3u);
	EXPECT_STREQ(buf, "__:");
	EXPECT_EQ(lz, 0u);
	EXPECT_EQ(print_time_digits(buf, sizeof(buf), 7, ':', &lz, 0), 3u);
	EXPECT_STREQ(buf, "07:");
	EXPECT_EQ(lz, 1u);
	// The last argument widens only the placeholder: the same call gave four underscores above,
	// but gives two digits now that lz is set.
	EXPECT_EQ(print_time_digits(buf, sizeof(buf), 0, ' ', &lz, 1), 3u);
	EXPECT_STREQ(buf, "00 ");
	EXPECT_EQ(lz, 1u);
}

class TimeStamp : public ::testing::Test {
protected:
	/* Calendar times are local; the tests pin the zone. */
	void SetUp() override
	{
		setenv("TZ", "UTC", 1);
		// Makes the C library take up the new TZ, which local time conversion need not do by
		// itself.
		tzset();
	}
};

TEST_F(TimeStamp, RelativeAndCalendarTexts)
{
	struct stamp_case {
		u32_t t;
		const char *text;
	};
	// Relative stamps count months of 30 days and years of 365, so 40 days reads 01-10. 315360000
	// is 3650 days, the last relative value; one second more is read as Unix time, and falls on 30
	// December because 1972 and 1976 were leap years.
	const std::vector<stamp_case> cases = {
		{0, "____-__-__ __:__:00"},
		{59, "____-__-__ __:__:59"},
		{60, "____-__-__ __:01:00"},
		{3725, "____-__-__ 01:02:05"},
		{86400, "____-__-01 00:00:00"},
		{40 * 86400, "____-01-10 00:00:00"},
		{31536000, "01-00-00 00:00:00"},
		{315360000, "10-00-00 00:00:00"},
		{315360001, "1979-12-30 00:00:01"},
		{1700000000, "2023-11-14 22:13:20"},
		{4294967295u, "2106-02-07 06:28:15"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.t);
		char buf[256];
		memset(buf, 'Z', sizeof(buf));
		ruk_uptime_to_str(c.t, buf, sizeof(buf));
		EXPECT_STREQ(buf, c.text);
	}
}

TEST_F(TimeStamp, ShortBufferStaysTerminated)
{
	// The whole text needs 20 bytes. Only the terminator is checked, not which fields survive.
	char buf[12];
	memset(buf, 'Z', sizeof(buf));
	ruk_uptime_to_str(3725, buf, sizeof(buf));
	EXPECT_NE(memchr(buf, '\0', sizeof(buf)), nullptr);
}

TEST(StatusFlags, PairsInReportOrder)
{
	struct flags_case {
		u32_t flags;
		const char *text;
	};
	// The first two rows differ only in 0x400, which turns the state to Dirty and drops the power
	// cycle note. Each pair brings its own leading comma, and the count includes it.
	const std::vector<flags_case> cases = {
		{0x1,
		 ",\"dataValid\":\"No (10 min Power cycle needed)\",\"dataState\":\"Clean\""
		 ",\"writeReady\":\"No\",\"ssdConnected\":\"No\",\"supercapConnected\":\"No\""
		 ",\"supercapCharging\":\"No\",\"supercapDischarge\":\"Off\""
		 ",\"onlineHealthCheck\":\"No\",\"hostDma\":\"Not Initialized\""},
		{0x401,
		 ",\"dataValid\":\"No\",\"dataState\":\"Dirty\""
		 ",\"writeReady\":\"No\",\"ssdConnected\":\"No\",\"supercapConnected\":\"No\""
		 ",\"supercapCharging\":\"No\",\"supercapDischarge\":\"Off\""
		 ",\"onlineHealthCheck\":\"No\",\"hostDma\":\"Not Initialized\""},
		{0x133E,
		 ",\"dataValid\":\"Yes\",\"dataState\":\"Clean\""
		 ",\"writeReady\":\"Yes\",\"ssdConnected\":\"Yes\",\"supercapConnected\":\"Yes\""
		 ",\"supercapCharging\":\"Yes\",\"supercapDischarge\":\"On\""
		 ",\"onlineHealthCheck\":\"Yes\",\"hostDma\":\"Initialized\""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.flags);
		char buf[1024];
		EXPECT_EQ(print_status_flags(buf, sizeof(buf), c.flags), strlen(c.text));
		EXPECT_STREQ(buf, c.text);
	}
}

/* Pieces that do not fit are dropped; the text ends inside the buffer. */
TEST(StatusFlags, CutOffReportStaysTerminated)
{
	char buf[64];
	memset(buf, 'Z', sizeof(buf));
	// Shorter than the array, so the 24 bytes behind it reveal any write past the given length.
	const u32_t len = 40;
	u32_t count = print_status_flags(buf, len, 0x1);
	EXPECT_LT(count, len);
	EXPECT_NE(memchr(buf, '\0', len), nullptr);
	EXPECT_EQ(std::string(buf + len, sizeof(buf) - len), std::string(sizeof(buf) - len, 'Z'));
	/*
	 * The 46-character first pair was dropped; the two after it fit. The
	 * pairs after those were dropped too, and the cut-off beginning of the
	 * last one stays behind the counted text.
	 */
	EXPECT_EQ(std::string(buf, count), ",\"dataState\":\"Clean\",\"writeReady\":\"No\"");
	// The two kept pairs take 20 + 18 = 38 of the 40 bytes, leaving room for one character and the
	// terminator.
	EXPECT_STREQ(buf + count, ",");
}

TEST(CheckSn, CutAtFirstNonPrintable)
{
	struct sn_case {
		std::string raw;
		const char *text;
	};
	// Blank and tilde, the two ends of printable ASCII, are kept. Literals are split after \x80
	// and \x7F because a hex escape would otherwise swallow the digits and letters that follow.
	const std::vector<sn_case> cases = {
		{std::string("RK2411000123") + std::string(12, '\xFF'), "RK2411000123"},
		{std::string("RK24\t11"), "RK24"},
		{std::string("RK\x80") + "2411", "RK"},
		{std::string("ABC\x7F") + "DEF", "ABC"},
		{std::string("A B~"), "A B~"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// One byte more than the 24 passed on, so the first row, which fills all 24, still has a
		// terminator behind it.
		char sn[25] = {};
		memcpy(sn, c.raw.data(), c.raw.size());
		rc_check_sn(sn, 24);
		EXPECT_STREQ(sn, c.text);
	}
}

TEST(CheckSn, AllPrintableLeftUnchanged)
{
	char sn[25];
	memset(sn, 'Q', 24);
	// Stands where a terminator would, to show that a full field gets nothing written behind its
	// 24 bytes.
	sn[24] = 'X';
	rc_check_sn(sn, 24);
	EXPECT_EQ(std::string(sn, 25), std::string(24, 'Q') + "X");
}
