/*
 * The flash record outside the chip: folding a process's counts back into
 * the saved state, arming the fault kinds, the stats text.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "chip/flash_record.h"

namespace {

// Arms KIND with ARGS; the error message, "" on success.
std::string arm(sim_flash &rec, const char *kind, std::vector<std::string> args)
{
	const flash_fault_kind *k = find_flash_fault(kind);
	if (!k)
		return "no such kind";
	std::vector<char *> argv;
	for (std::string &a : args)
		argv.push_back(a.data());
	std::string err;
	return k->arm(rec, argv, err) ? "" : "refused " + err;
}

}  // namespace

TEST(FlashRecordTest, MergeAddsCountersAndTakesCountDowns)
{
	sim_flash base{};
	base.cycles = 10;
	base.power_cut_in = 50;
	base.busy_extra = 2;
	sim_flash mine = base;
	mine.cycles = 30;
	mine.power_cut_in = 30;
	mine.busy_extra = 9;  // settings are not the process's to change
	sim_flash stored = base;
	stored.cycles = 12;    // another process counted 2 meanwhile
	stored.busy_extra = 3; // and someone changed the setting
	flash_record_merge(stored, base, mine);
	EXPECT_EQ(stored.cycles, 32u);
	EXPECT_EQ(stored.power_cut_in, 30u);
	EXPECT_EQ(stored.busy_extra, 3u);
}

TEST(FlashRecordTest, MergeKeepsACountDownArmedMeanwhile)
{
	sim_flash base{};
	base.program_timeout_in = 5;
	sim_flash mine = base;
	mine.program_timeout_in = 1;
	sim_flash stored = base;
	stored.program_timeout_in = 100;
	flash_record_merge(stored, base, mine);
	EXPECT_EQ(stored.program_timeout_in, 100u);
}

TEST(FlashRecordTest, FaultKindsCheckTheirArguments)
{
	sim_flash r{};
	EXPECT_EQ(arm(r, "program-timeout", {"3"}), "");
	EXPECT_EQ(r.program_timeout_in, 3u);
	EXPECT_NE(arm(r, "program-timeout", {"0"}), "");
	EXPECT_NE(arm(r, "erase-timeout", {}), "");
	EXPECT_EQ(arm(r, "protect", {"0x300000", "0x20000"}), "");
	EXPECT_EQ(r.protect_start, 0x300000u);
	EXPECT_EQ(r.protect_end, 0x320000u);
	EXPECT_NE(arm(r, "protect", {"0x300100"}), "");
	EXPECT_NE(arm(r, "protect", {"0x7F0000", "0x20000"}), "");
	EXPECT_EQ(arm(r, "busy", {"0"}), "");
	EXPECT_EQ(arm(r, "power-cut", {"7", "--torn"}), "");
	EXPECT_EQ(r.power_cut_in, 7u);
	EXPECT_EQ(r.power_cut_torn, 1u);
	EXPECT_NE(arm(r, "power-cut", {"7", "--tron"}), "");
	EXPECT_EQ(find_flash_fault("window"), nullptr);
	flash_faults_clear(r);
	EXPECT_EQ(r.program_timeout_in + r.protect_end + r.power_cut_in + r.power_cut_torn, 0u);
}

TEST(FlashRecordTest, StatsShowCountersAndArmedFaults)
{
	sim_flash r{};
	r.cycles = 14;
	r.power_cut_in = 3;
	r.power_cut_torn = 1;
	r.protect_start = 0x400000;
	r.protect_end = 0x410000;
	r.protected_ops = 2;
	std::string text = flash_stats_text(r);
	EXPECT_NE(text.find("write cycles       14\n"), std::string::npos) << text;
	EXPECT_NE(text.find("fault power-cut        at cycle 3 from now, torn  taken 0\n"),
		  std::string::npos)
		<< text;
	EXPECT_NE(text.find("fault protect          0x400000-0x40ffff          taken 2\n"),
		  std::string::npos)
		<< text;
}
