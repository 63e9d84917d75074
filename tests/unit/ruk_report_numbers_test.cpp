/*
 * The device report's numbers as the library gives them to the exporter,
 * at the edges the report's texts hide: no design capacitance, a reserve
 * larger than the DRAM, serial-number bytes that do not print, and time
 * stamps either side of the ten years where they turn into calendar times.
 * The transcripts compare the ordinary cases with the report itself.
 */
#include <string.h>

#include <gtest/gtest.h>

#include "ruklib.h"

namespace {

ruk_info_t blank_info()
{
	ruk_info_t info;
	memset(&info, 0, sizeof(info));
	return info;
}

constexpr u32_t TEN_YEARS = 10u * 365 * 86400;

}  // namespace

TEST(ReportNumbers, CapacitanceHundredthsTruncateAsTheReport)
{
	ruk_info_t info = blank_info();
	info.r_sc_design_cap = 30;
	info.r_sc_cap = 29;
	EXPECT_EQ(ruk_capacitance_hundredths(&info), 9666u);  /* the report: 96.66 */
	info.r_sc_cap = 45;
	EXPECT_EQ(ruk_capacitance_hundredths(&info), 15000u);
	info.r_sc_design_cap = 0;
	EXPECT_EQ(ruk_capacitance_hundredths(&info), 0u);
}

TEST(ReportNumbers, UsableDramWrapsLikeTheReport)
{
	ruk_info_t info = blank_info();
	info.r_dram_size = 1024;
	info.r_dram_rsvd_size = 24;
	EXPECT_EQ(ruk_dram_usable_kb(&info), 1000u);
	info.r_dram_rsvd_size = 1025;
	EXPECT_EQ(ruk_dram_usable_kb(&info), 0xFFFFFFFFu);
}

TEST(ReportNumbers, SerialEndsAtTheFirstUnprintableByte)
{
	ruk_info_t info = blank_info();
	memset(info.r_sn, 'A', sizeof(info.r_sn));
	char sn[sizeof(info.r_sn)];
	ruk_info_serial(&info, sn);
	EXPECT_EQ(strlen(sn), sizeof(info.r_sn) - 1);
	memcpy(info.r_sn, "RK24\x01tail", 10);
	ruk_info_serial(&info, sn);
	EXPECT_STREQ(sn, "RK24");
}

TEST(ReportNumbers, StampsUpToTenYearsAreSinceTheCardsStart)
{
	const int64_t now = 1700000000;
	EXPECT_EQ(ruk_stamp_is_calendar(TEN_YEARS), 0);
	EXPECT_EQ(ruk_stamp_unix_time(TEN_YEARS, 100, now), now + TEN_YEARS - 100);
	/* Due before the present uptime: in the past. */
	EXPECT_EQ(ruk_stamp_unix_time(50, 100, now), now - 50);
	EXPECT_EQ(ruk_stamp_is_calendar(TEN_YEARS + 1), 1);
	EXPECT_EQ(ruk_stamp_unix_time(TEN_YEARS + 1, 100, now), int64_t{TEN_YEARS} + 1);
	EXPECT_EQ(ruk_stamp_unix_time(0xFFFFFFFFu, 0, now), int64_t{0xFFFFFFFFu});
}
