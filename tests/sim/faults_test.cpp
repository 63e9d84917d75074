/*
 * Fault rules: when they fire, their counters, and their file.
 */
#include <cerrno>

#include "card/card_create.h"
#include "driver/errno_names.h"
#include "driver/faults.h"
#include "test_util.h"

namespace {

// Exercises fault rules, which decide per request whether it fails, is held or passes. run sends
// the same request N times through faults_apply and collects the errors, 0 meaning that it passed.
// The rules carry their own counters, so the order of calls matters, and saving them must keep
// those counters. The initialisers give name, error, after, times, seen and fired, then for a hold
// the flag and the process id.
std::vector<int> run(fault_rules &rules, const std::string &name, int n)
{
	std::vector<int> out;
	for (int i = 0; i < n; i++)
		out.push_back(faults_apply(rules, name, 100).err);
	return out;
}

}  // namespace

TEST(FaultsTest, AlwaysRuleFiresEveryTime)
{
	// With times at 0 the rule has no limit.
	fault_rules rules{{"PING", ETIME, 0, 0, 0, 0}};
	EXPECT_EQ(run(rules, "PING", 3), (std::vector<int>{ETIME, ETIME, ETIME}));
	EXPECT_EQ(rules[0].seen, 3u);
	EXPECT_EQ(rules[0].fired, 3u);
}

TEST(FaultsTest, TimesAfterFiresThenGoesQuiet)
{
	// The first two requests pass, the next two fail, and the rule is then used up but goes on
	// counting what it sees.
	fault_rules rules{{"GET_INFO", EIO, 2, 2, 0, 0}};
	EXPECT_EQ(run(rules, "GET_INFO", 6), (std::vector<int>{0, 0, EIO, EIO, 0, 0}));
	EXPECT_EQ(rules[0].seen, 6u);
	EXPECT_EQ(rules[0].fired, 2u);
}

TEST(FaultsTest, OtherRequestsAreNotCounted)
{
	fault_rules rules{{"GET_INFO", EIO, 0, 0, 0, 0}};
	EXPECT_EQ(faults_apply(rules, "PING", 100).err, 0);
	EXPECT_EQ(rules[0].seen, 0u);
}

TEST(FaultsTest, FirstDueRuleWinsAndAllCount)
{
	// The first rule is due only on request 2, so the unlimited second one answers requests 1 and
	// 3 and fires twice. Both see all three.
	fault_rules rules{{"PING", EIO, 1, 1, 0, 0}, {"PING", ETIME, 0, 0, 0, 0}};
	EXPECT_EQ(run(rules, "PING", 3), (std::vector<int>{ETIME, EIO, ETIME}));
	EXPECT_EQ(rules[0].seen, 3u);
	EXPECT_EQ(rules[1].fired, 2u);
}

// A hold catches exactly the (after + 1)-th request, once, for the process
// that sent it; a failing rule on the same request still fails it, after.
TEST(FaultsTest, HoldCatchesOneRequestOfOneProcess)
{
	fault_rule hold{"SET_FLASH_WINDOW", 0, 1, 1, 0, 0, true, 0};
	fault_rules rules{hold, {"SET_FLASH_WINDOW", EIO, 1, 1, 0, 0}};
	std::vector<fault_hit> hits;
	for (u32_t pid : {7u, 8u, 9u})
		hits.push_back(faults_apply(rules, "SET_FLASH_WINDOW", pid));
	EXPECT_FALSE(hits[0].held);
	EXPECT_EQ(hits[0].err, 0);
	EXPECT_TRUE(hits[1].held);
	EXPECT_EQ(hits[1].err, EIO);
	EXPECT_FALSE(hits[2].held);
	EXPECT_EQ(hits[2].err, 0);
	EXPECT_TRUE(faults_any_held(rules));
	EXPECT_TRUE(faults_holding(rules, 8));
	EXPECT_FALSE(faults_holding(rules, 7));
	EXPECT_EQ(faults_describe(rules), "SET_FLASH_WINDOW hold after=1 seen=3 holding pid 8\n"
					  "SET_FLASH_WINDOW EIO after=1 times=1 seen=3 fired=1\n");
	// Releasing removes the hold rule itself, not just its process id.
	faults_release(rules);
	ASSERT_EQ(rules.size(), 1u);  // the failing rule stays
	EXPECT_FALSE(faults_holding(rules, 8));
	EXPECT_FALSE(faults_any_held(rules));
}

TEST(FaultsTest, ErrnoNamesBothWays)
{
	EXPECT_EQ(errno_parse("ETIME"), ETIME);
	EXPECT_EQ(errno_parse("62"), 62);
	// 0 stands for text that names no error, so "0" gives the same result.
	EXPECT_EQ(errno_parse("ENOPE"), 0);
	EXPECT_EQ(errno_parse("0"), 0);
	EXPECT_EQ(errno_name(EBUSY), "EBUSY");
	// A number without a name comes back as digits.
	EXPECT_EQ(errno_name(4000), "4000");
}

class FaultsFileTest : public TempDirTest {};

TEST_F(FaultsFileTest, RulesSurviveTheFileAndEmptyRemovesIt)
{
	std::string err;
	ASSERT_TRUE(card_create(path("card"), false, err)) << err;
	fault_rules rules{{"MMAP_FLASH", ENOMEM, 1, 3, 2, 1}};
	ASSERT_TRUE(faults_save(path("card"), rules, err)) << err;
	fault_rules back;
	ASSERT_TRUE(faults_load(path("card"), back, err)) << err;
	ASSERT_EQ(back.size(), 1u);
	EXPECT_EQ(faults_describe(back), "MMAP_FLASH ENOMEM after=1 times=3 seen=2 fired=1\n");
	fault_rules held{{"PING", 0, 2, 1, 3, 1, true, 4321}};
	ASSERT_TRUE(faults_save(path("card"), held, err)) << err;
	ASSERT_TRUE(faults_load(path("card"), back, err)) << err;
	EXPECT_EQ(faults_describe(back), "PING hold after=2 seen=3 holding pid 4321\n");
	ASSERT_TRUE(faults_save(path("card"), {}, err)) << err;
	// Loading without a file succeeds and must also clear the rules left in the vector from the
	// load before.
	EXPECT_TRUE(faults_load(path("card"), back, err));
	EXPECT_TRUE(back.empty());
	EXPECT_EQ(read_file(card_path(path("card"), card_faults_file)), "");
}
