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
	// The lookup yields null for an unknown name, which must be caught before k->arm is called.
	const flash_fault_kind *k = find_flash_fault(kind);
	if (!k)
		return "no such kind";
	// The pointers refer to the strings in args, which is taken by value so that they are writable
	// and outlive the call. args must not be changed once they are collected.
	std::vector<char *> argv;
	for (std::string &a : args)
		argv.push_back(a.data());
	std::string err;
	// The prefix keeps the result non-empty on refusal even if the kind left err empty, so
	// comparing with "" is a reliable test.
	return k->arm(rec, argv, err) ? "" : "refused " + err;
}

}  // namespace

// The process's share is the difference between its copy and the base it started from. For cycles
// that is 30 - 10 = 20, added to the stored 12 to give 32; for busy_us, 1500 + (1900 - 1000) =
// 2400. Settings keep the stored value whatever the process's copy says.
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
	base.busy_us = 1000;
	mine.busy_us = 1900;
	stored.busy_us = 1500;
	stored.erase_ms = 700;  // the timing is a setting too
	mine.erase_ms = 5;
	// Only the first argument is updated; base must be the state as the process first loaded it,
	// or the differences come out wrong.
	flash_record_merge(stored, base, mine);
	EXPECT_EQ(stored.cycles, 32u);
	EXPECT_EQ(stored.power_cut_in, 30u);
	EXPECT_EQ(stored.busy_extra, 3u);
	EXPECT_EQ(stored.busy_us, 2400u);
	EXPECT_EQ(stored.erase_ms, 700u);
}

// The process used up 4 of its 5, but the stored value no longer equals the base, so it belongs to
// a newer arming. It stays at 100 and is not reduced to 96.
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

// One record is used throughout, so later calls act on what earlier ones armed, and the final
// clear has several kinds to undo.
TEST(FlashRecordTest, FaultKindsCheckTheirArguments)
{
	sim_flash r{};
	EXPECT_EQ(arm(r, "program-timeout", {"3"}), "");
	EXPECT_EQ(r.program_timeout_in, 3u);
	// A count-down of zero means not armed, so it cannot be asked for as an argument.
	EXPECT_NE(arm(r, "program-timeout", {"0"}), "");
	EXPECT_NE(arm(r, "erase-timeout", {}), "");
	EXPECT_EQ(arm(r, "protect", {"0x300000", "0x20000"}), "");
	EXPECT_EQ(r.protect_start, 0x300000u);
	// The end is exclusive: 0x300000 + 0x20000.
	EXPECT_EQ(r.protect_end, 0x320000u);
	EXPECT_NE(arm(r, "protect", {"0x300100"}), "");
	// This range would end at 0x810000 and is refused, although its start and length are both
	// whole sectors.
	EXPECT_NE(arm(r, "protect", {"0x7F0000", "0x20000"}), "");
	// Unlike the count-downs, busy accepts zero.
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
	// The text shows the last protected address, one below the exclusive end kept in the record:
	// 0x410000 becomes 0x40ffff. The column spacing is part of the match.
	EXPECT_NE(text.find("fault protect          0x400000-0x40ffff          taken 2\n"),
		  std::string::npos)
		<< text;
}

// Timing words: a profile or keys, the later over the earlier, all or
// nothing; the same from the variable's text; the stats line.
TEST(FlashRecordTest, TimingWordsAndText)
{
	// The two numbers are what the record must hold after parsing, also when the text is refused;
	// shown is null for refused texts.
	struct timing_case {
		const char *text;
		bool ok;
		u32_t program_us, erase_ms;
		const char *shown;
	};
	// Commas and blanks both separate words, and extra blanks are ignored. The "(typical)" suffix
	// depends on the values alone: 9 and 700 given as keys earn it too.
	const timing_case cases[] = {
		{"typical", true, 9, 700, "program 9 us, erase 700 ms (typical)"},
		{"off", true, 0, 0, "off"},
		{"program_us=750", true, 750, 3, "program 750 us, erase 3 ms"},
		{"typical,erase_ms=5", true, 9, 5, "program 9 us, erase 5 ms"},
		{" program_us=9  erase_ms=700 ", true, 9, 700, "program 9 us, erase 700 ms (typical)"},
		{"erase_ms=60001", false, 1, 3, nullptr},
		{"program_us=-1", false, 1, 3, nullptr},
		{"program_us=", false, 1, 3, nullptr},
		{"program_us=9 fast", false, 1, 3, nullptr},
		{"", false, 1, 3, nullptr},
	};
	for (const timing_case &c : cases) {
		sim_flash r{};
		// The starting values 1 and 3 are a marker. "program_us=750" must leave the 3 alone, and
		// "program_us=9 fast" must leave the 1, because a bad word anywhere cancels the good ones
		// before it.
		r.program_us = 1;
		r.erase_ms = 3;
		std::string err;
		EXPECT_EQ(flash_timing_parse(r, c.text, err), c.ok) << c.text;
		EXPECT_EQ(err.empty(), c.ok) << c.text << ": " << err;
		EXPECT_EQ(r.program_us, c.program_us) << c.text;
		EXPECT_EQ(r.erase_ms, c.erase_ms) << c.text;
		if (c.shown) {
			EXPECT_EQ(flash_timing_text(r), c.shown) << c.text;
		}
	}
	sim_flash r{};
	// Microseconds are printed as seconds with six decimals, so the final 9 must survive. The
	// timing fields are zero here, which reads as "off".
	r.busy_us = 2700009;
	std::string text = flash_stats_text(r);
	EXPECT_NE(text.find("timing             off\nmodeled busy time  2.700009 s\n"),
		  std::string::npos)
		<< text;
}
