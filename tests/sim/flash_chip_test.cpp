/*
 * The flash chip's state machine on its own, over a two-sector array:
 * command sequences and what they leave in the array and the counters,
 * the status bits while busy, and each fault kind.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "chip/flash_chip.h"

namespace {

constexpr u32_t sector = card_flash_sector;

// One write on the chip's bus.
struct cycle {
	u32_t addr;
	u8_t value;
};

// Two unlock writes, the program command 0xA0, then the target address with its data. The
// operation starts with the fourth cycle and still needs a status read to complete.
std::vector<cycle> program_cycles(u32_t addr, u8_t data)
{
	return {{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0xA0}, {addr, data}};
}

// The unlock pair comes twice, before and after 0x80. The sixth cycle, 0x30, starts the erase, and
// any address inside the sector selects it.
std::vector<cycle> erase_cycles(u32_t at)
{
	return {{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x80},
		{0xAAA, 0xAA}, {0x555, 0x55}, {at, 0x30}};
}

// Takes a by value, so the caller's sequence stays as it was.
std::vector<cycle> join(std::vector<cycle> a, const std::vector<cycle> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// Sector 0 holds 0x5A, sector 1 holds 0x00.
class ChipTest : public ::testing::Test {
protected:
	// Tests that loop over cases also call this by hand to restore the array and the registers. It
	// leaves rec_ alone, so those loops clear the counters and fault settings themselves.
	void SetUp() override
	{
		array_.assign(sector, 0x5A);
		array_.resize(2 * sector, 0x00);
		regs_ = chip_regs{};
		// Taken after the resize, which may move the vector's storage.
		chip_.array = array_.data();
		chip_.size = static_cast<u32_t>(array_.size());
		chip_.rec = &rec_;
		chip_.regs = &regs_;
	}
	// The window bytes show sector 1, as a selection would have copied them.
	void show_sector1()
	{
		// Must follow SetUp, since it copies from the filled array. Tests that skip it run with no
		// window attached.
		window_.assign(array_.begin() + sector, array_.end());
		window_sector_ = sector;
		chip_.window = window_.data();
		chip_.window_sector = &window_sector_;
	}
	// Feeds the cycles; false when one of them cut the power.
	bool feed(const std::vector<cycle> &cycles)
	{
		// Stops at the cycle that cut the power; the rest of the sequence is not sent.
		for (const cycle &c : cycles)
			if (chip_write(chip_, c.addr, c.value) == cycle_result::power_cut)
				return false;
		return true;
	}
	// Reading is not passive: each status read of a busy chip moves its operation on, and without
	// a timing model that alone completes it.
	std::vector<u8_t> reads(u32_t addr, int n)
	{
		std::vector<u8_t> out;
		for (int i = 0; i < n; i++)
			out.push_back(chip_status_read(chip_, addr));
		return out;
	}

	std::vector<u8_t> array_;
	sim_flash rec_{};
	chip_regs regs_{};
	std::vector<u8_t> window_;
	u32_t window_sector_ = 0;
	flash_chip chip_;
};

// One command sequence with the state and counters it must leave behind.
struct sequence_case {
	const char *name;
	std::vector<cycle> cycles;
	int status_reads;  // at the last cycle's address
	u32_t addr;        // where to look afterwards
	u8_t want;
	bool busy;
	u32_t programs, erases, resets, aborts;
};

// Programming ANDs the data into the array: 0x5A with 0x0F gives 0x0A, with 0xF0 gives 0x50. After
// an abort the chip is back in read mode, so the remaining cycles count as stray writes. In the
// wrong unlock case 0x556 aborts, then 0xA0 and the data byte each abort again, which makes 3.
// Unlock addresses are compared by their low 12 bits, so 0x1AAA acts as 0xAAA.
const sequence_case sequences[] = {
	{"program clears bits only", program_cycles(0x10, 0x0F), 1,
	 0x10, 0x0A, false, 1, 0, 0, 0},
	{"program waits for its status read", program_cycles(0x10, 0x00), 0,
	 0x10, 0x5A, true, 1, 0, 0, 0},
	{"program in the second sector", program_cycles(sector + 7, 0x00), 1,
	 sector + 7, 0x00, false, 1, 0, 0, 0},
	{"unlock addresses are decoded in 4 KiB",
	 {{0x1AAA, 0xAA}, {0xF555, 0x55}, {0x3AAA, 0xA0}, {0x20, 0x0F}}, 1,
	 0x20, 0x0A, false, 1, 0, 0, 0},
	{"data byte 0xF0 is data", program_cycles(0x30, 0xF0), 1,
	 0x30, 0x50, false, 1, 0, 0, 0},
	{"wrong second unlock address",
	 {{0xAAA, 0xAA}, {0x556, 0x55}, {0xAAA, 0xA0}, {0x10, 0x00}}, 0,
	 0x10, 0x5A, false, 0, 0, 0, 3},
	{"wrong command code",
	 {{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x90}, {0x10, 0x00}}, 0,
	 0x10, 0x5A, false, 0, 0, 0, 2},
	{"reset inside a sequence",
	 join({{0xAAA, 0xAA}, {0x123, 0xF0}}, program_cycles(0x10, 0x00)), 1,
	 0x10, 0x00, false, 1, 0, 1, 0},
	{"reset in read mode", {{0x0, 0xF0}}, 0,
	 0x0, 0x5A, false, 0, 0, 1, 0},
	{"stray write in read mode", {{0x40, 0x12}}, 0,
	 0x40, 0x5A, false, 0, 0, 0, 1},
	{"sector erase", erase_cycles(sector + 0x123), 4,
	 sector + 0xFFFF, 0xFF, false, 0, 1, 0, 0},
	{"sector erase leaves other sectors", erase_cycles(sector), 4,
	 0x0, 0x5A, false, 0, 1, 0, 0},
	{"sector erase waits for four reads", erase_cycles(sector), 3,
	 sector, 0x00, true, 0, 1, 0, 0},
	{"chip erase is not taken",
	 {{0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x80},
	  {0xAAA, 0xAA}, {0x555, 0x55}, {0xAAA, 0x10}}, 0,
	 0x0, 0x5A, false, 0, 0, 0, 1},
	{"writes while busy are ignored",
	 join(program_cycles(0x10, 0x00), program_cycles(0x11, 0x00)), 0,
	 0x11, 0x5A, true, 1, 0, 0, 0},
	{"reset does not stop a running program",
	 join(program_cycles(0x10, 0x00), {{0x10, 0xF0}}), 1,
	 0x10, 0x00, false, 1, 0, 0, 0},
};

}  // namespace

TEST_F(ChipTest, CommandSequences)
{
	for (const sequence_case &c : sequences) {
		// Earlier cases have changed the array, so each one starts from a fresh one.
		SetUp();
		rec_ = sim_flash{};
		chip_ = flash_chip{array_.data(), static_cast<u32_t>(array_.size()), &rec_, &regs_};
		ASSERT_TRUE(feed(c.cycles)) << c.name;
		reads(c.cycles.back().addr, c.status_reads);
		EXPECT_EQ(chip_busy(chip_), c.busy) << c.name;
		// An idle chip answers with array data. A busy one would answer with status bits and move
		// on, so its array is looked at directly.
		if (!c.busy)
			EXPECT_EQ(chip_status_read(chip_, c.addr), c.want) << c.name;
		else
			EXPECT_EQ(array_[c.addr], c.want) << c.name;
		// Each bus write counts as a cycle, also one that is ignored or aborts a sequence.
		EXPECT_EQ(rec_.cycles, c.cycles.size()) << c.name;
		EXPECT_EQ(rec_.programs, c.programs) << c.name;
		EXPECT_EQ(rec_.erases, c.erases) << c.name;
		EXPECT_EQ(rec_.resets, c.resets) << c.name;
		EXPECT_EQ(rec_.aborts, c.aborts) << c.name;
	}
}

TEST_F(ChipTest, ProgramStatusShowsComplementOfBit7AndToggles)
{
	// Two extra reads on top of the usual one make the program last three.
	rec_.busy_extra = 2;
	ASSERT_TRUE(feed(program_cycles(0x10, 0x80)));
	// Bit 7 shows the complement of the data's, so 0 for 0x80. Bit 6 flips on each read: 0x40,
	// 0x00, 0x40.
	EXPECT_EQ(reads(0x10, 3), (std::vector<u8_t>{0x40, 0x00, 0x40}));
	EXPECT_FALSE(chip_busy(chip_));
	EXPECT_EQ(rec_.status_reads, 3u);
	EXPECT_EQ(rec_.slowed_ops, 1u);
	ASSERT_TRUE(feed(program_cycles(0x11, 0x00)));
	EXPECT_EQ(reads(0x11, 1)[0] & chip_dq7, chip_dq7);
}

TEST_F(ChipTest, EraseStatusTogglesDq2InTheErasingSectorOnly)
{
	ASSERT_TRUE(feed(erase_cycles(sector)));
	std::vector<u8_t> in = reads(sector + 5, 2);
	std::vector<u8_t> out = reads(0x5, 2);
	// In the erasing sector 0x40 and 0x04 flip together while 0x08 stays set. Outside it 0x04 is
	// missing. Both addresses share one toggle and one count, so the four reads end the erase.
	EXPECT_EQ(in, (std::vector<u8_t>{0x4C, 0x08}));
	EXPECT_EQ(out, (std::vector<u8_t>{0x48, 0x08}));
	EXPECT_FALSE(chip_busy(chip_));
}

TEST_F(ChipTest, ProgramTimeOutRaisesDq5AndNeedsAReset)
{
	// Counts programs down: the first completes normally and the second times out.
	rec_.program_timeout_in = 2;
	ASSERT_TRUE(feed(program_cycles(0x10, 0x00)));
	reads(0x10, 1);
	ASSERT_TRUE(feed(program_cycles(0x11, 0x00)));
	// One read would complete a good program; here all four still report the time-out, with bit 6
	// still toggling.
	std::vector<u8_t> status = reads(0x11, 4);
	for (u8_t s : status)
		EXPECT_EQ(s & chip_dq5, chip_dq5);
	EXPECT_NE(status[0] & chip_dq6, status[1] & chip_dq6);
	EXPECT_TRUE(chip_busy(chip_));
	ASSERT_TRUE(feed({{0x0, 0xAA}}));
	EXPECT_TRUE(chip_busy(chip_)) << "only the reset ends it";
	ASSERT_TRUE(feed({{0x0, 0xF0}}));
	EXPECT_FALSE(chip_busy(chip_));
	EXPECT_EQ(array_[0x10], 0x00);
	EXPECT_EQ(array_[0x11], 0x5A) << "a timed-out program writes nothing";
	EXPECT_EQ(rec_.program_timeouts, 1u);
	// The setting has counted down to 0, which disarms it, so the fault strikes once.
	EXPECT_EQ(rec_.program_timeout_in, 0u);
	EXPECT_EQ(rec_.resets, 1u);
}

TEST_F(ChipTest, EraseTimeOutRaisesDq5WhereTheEraseWouldEnd)
{
	rec_.erase_timeout_in = 1;
	ASSERT_TRUE(feed(erase_cycles(0)));
	std::vector<u8_t> status = reads(0, 5);
	EXPECT_EQ(status[2] & chip_dq5, 0);
	// A good erase ends on its fourth read, and that is where the time-out bit first shows.
	EXPECT_EQ(status[3] & chip_dq5, chip_dq5);
	EXPECT_EQ(status[4] & chip_dq5, chip_dq5);
	ASSERT_TRUE(feed({{0x0, 0xF0}}));
	EXPECT_EQ(array_[0], 0x5A);
	EXPECT_EQ(rec_.erase_timeouts, 1u);
}

TEST_F(ChipTest, ProtectedSectorCompletesWithoutEffect)
{
	rec_.protect_start = sector;
	// The end is exclusive: the range covers the second sector and nothing of the first.
	rec_.protect_end = 2 * sector;
	ASSERT_TRUE(feed(erase_cycles(sector)));
	reads(sector, 4);
	ASSERT_TRUE(feed(program_cycles(sector + 1, 0x0F)));
	reads(sector + 1, 1);
	ASSERT_TRUE(feed(program_cycles(0x1, 0x0F)));
	reads(0x1, 1);
	EXPECT_FALSE(chip_busy(chip_));
	EXPECT_EQ(array_[sector], 0x00);
	EXPECT_EQ(array_[sector + 1], 0x00);
	EXPECT_EQ(array_[0x1], 0x0A) << "outside the protected range";
	// Programming 0x0F over 0x00 would leave 0x00 anyway, so this count is what shows that the
	// program was held back along with the erase.
	EXPECT_EQ(rec_.protected_ops, 2u);
}

TEST_F(ChipTest, PowerCutComesBeforeTheCycle)
{
	// The fourth cycle is the one lost. It is not counted and starts no program, so the counters
	// stay at 3 and 0.
	rec_.power_cut_in = 4;
	EXPECT_FALSE(feed(program_cycles(0x10, 0x00)));
	EXPECT_EQ(array_[0x10], 0x5A);
	EXPECT_EQ(rec_.cycles, 3u);
	EXPECT_EQ(rec_.programs, 0u);
	EXPECT_EQ(rec_.power_cuts, 1u);
	EXPECT_EQ(rec_.power_cut_in, 0u);
}

TEST_F(ChipTest, TornProgramClearsHalfTheBits)
{
	rec_.power_cut_in = 4;
	rec_.power_cut_torn = 1;
	EXPECT_FALSE(feed(program_cycles(0x10, 0x00)));
	// The set bits of 0x5A are 1, 3, 4 and 6. Bits 1 and 3 are cleared, leaving 0x50.
	EXPECT_EQ(array_[0x10], 0x50) << "0x5A has four bits to clear: the lower two go";
}

TEST_F(ChipTest, TornEraseErasesTheFirstHalf)
{
	rec_.power_cut_in = 6;
	rec_.power_cut_torn = 1;
	// The address is in the middle of the sector, but the erased half is counted from the sector's
	// start.
	EXPECT_FALSE(feed(erase_cycles(sector + 0x8000)));
	EXPECT_EQ(array_[sector], 0xFF);
	EXPECT_EQ(array_[sector + sector / 2 - 1], 0xFF);
	EXPECT_EQ(array_[sector + sector / 2], 0x00);
	EXPECT_EQ(array_[0], 0x5A);
}

TEST_F(ChipTest, TornCutOfAnUnlockCycleChangesNothing)
{
	// The second cycle is an unlock write with no operation behind it, so there is nothing to
	// leave half done.
	rec_.power_cut_in = 2;
	rec_.power_cut_torn = 1;
	EXPECT_FALSE(feed(program_cycles(0x10, 0x00)));
	EXPECT_EQ(array_[0x10], 0x5A);
}

TEST_F(ChipTest, SettleCompletesARunningOperation)
{
	ASSERT_TRUE(feed(program_cycles(0x10, 0x00)));
	// Completes the program without the status read it was waiting for.
	chip_settle(chip_);
	EXPECT_FALSE(chip_busy(chip_));
	EXPECT_EQ(array_[0x10], 0x00);
	rec_.erase_timeout_in = 1;
	ASSERT_TRUE(feed(erase_cycles(0)));
	chip_settle(chip_);
	EXPECT_FALSE(chip_busy(chip_));
	// Byte 0x11 is checked because 0x10 was already programmed to 0x00.
	EXPECT_EQ(array_[0x11], 0x5A) << "a timed-out erase is dropped";
}

TEST_F(ChipTest, WindowBytesFollowWhatChangesInTheSelectedSector)
{
	show_sector1();
	window_.assign(sector, 0xEE);  // tells bytes the chip stored from the others
	ASSERT_TRUE(feed(program_cycles(0x10, 0x00)));
	reads(0x10, 1);
	EXPECT_EQ(window_[0x10], 0xEE) << "sector 0 is not shown: nothing changes";
	// The window is indexed by the offset in its sector, so array byte sector + 0x10 is window
	// byte 0x10.
	ASSERT_TRUE(feed(program_cycles(sector + 0x10, 0x00)));
	EXPECT_EQ(window_[0x10], 0xEE) << "not before the program completes";
	reads(sector + 0x10, 1);
	EXPECT_EQ(window_[0x10], 0x00);
	EXPECT_EQ(window_[0x11], 0xEE);
	array_[sector] = 0x12;
	ASSERT_TRUE(feed(erase_cycles(sector)));
	reads(sector, 4);
	// The erase fills the whole window, including the bytes still at 0xEE.
	EXPECT_EQ(window_, std::vector<u8_t>(sector, 0xFF));
}

TEST_F(ChipTest, PowerCutLeavesTheChipInReadModeAndTheWindowInStep)
{
	show_sector1();
	rec_.power_cut_in = 6;
	rec_.power_cut_torn = 1;
	EXPECT_FALSE(feed(erase_cycles(sector)));
	EXPECT_FALSE(chip_busy(chip_));
	EXPECT_EQ(regs_.mode, chip_mode::read);
	EXPECT_EQ(window_[0], 0xFF) << "the torn half shows";
	EXPECT_EQ(window_[sector - 1], 0x00);
	// No reset is sent first: the cut itself put the chip back in read mode, so the unlock cycles
	// are taken.
	ASSERT_TRUE(feed(program_cycles(sector + 0x9000, 0x00)));
	EXPECT_TRUE(chip_busy(chip_)) << "the next sequence starts from read mode";
}

namespace {

// The timing model's clock, moved by the test.
u64_t fake_now = 0;
// Time stands still between calls until a test moves fake_now, which makes the limits exact to the
// nanosecond.
u64_t fake_clock()
{
	return fake_now;
}

}  // namespace

// With a timing model an operation completes only when both its status
// reads are done and its time has passed: many reads in a short time leave
// it busy, one read after the time ends it. The modeled time adds up.
TEST_F(ChipTest, TimingModelKeepsOperationsBusyForTheirTime)
{
	// takes_ns is the modeled time of the whole operation: 9 us is 9000 ns, 700 ms is 700000000
	// ns, and 0 means that reads alone complete it.
	struct timing_case {
		const char *name;
		std::vector<cycle> cycles;
		u32_t program_us, erase_ms;
		u64_t takes_ns;
		u32_t addr;
		u8_t want;
	};
	const timing_case cases[] = {
		{"program", program_cycles(0x10, 0x00), 9, 700, 9000, 0x10, 0x00},
		{"erase", erase_cycles(sector), 9, 700, 700000000, sector, 0xFF},
		{"program, erase time only", program_cycles(0x10, 0x00), 0, 700, 0, 0x10, 0x00},
	};
	for (const timing_case &c : cases) {
		SetUp();
		rec_ = sim_flash{};
		rec_.program_us = c.program_us;
		rec_.erase_ms = c.erase_ms;
		chip_.now_ns = fake_clock;
		fake_now = 5000000000;
		ASSERT_TRUE(feed(c.cycles)) << c.name;
		if (c.takes_ns != 0) {
			// One nanosecond short of the end. Fifty reads are far more than an erase needs, so it
			// is time alone that keeps the chip busy.
			fake_now += c.takes_ns - 1;
			reads(c.addr, 50);
			EXPECT_TRUE(chip_busy(chip_)) << c.name << ": its time has not passed";
			EXPECT_NE(array_[c.addr], c.want) << c.name;
			fake_now += 1;
		}
		// Four reads are enough for an erase. A program ends on the first, and the others read
		// plain data.
		reads(c.addr, 4);
		EXPECT_FALSE(chip_busy(chip_)) << c.name;
		EXPECT_EQ(array_[c.addr], c.want) << c.name;
		// The modeled time is added up in microseconds: 9, 700000 and 0 for the three cases.
		EXPECT_EQ(rec_.busy_us, c.takes_ns / 1000) << c.name;
	}
}

TEST_F(ChipTest, TimingModelDelaysDq5OfATimedOutOperation)
{
	rec_.program_us = 100;
	rec_.program_timeout_in = 1;
	chip_.now_ns = fake_clock;
	fake_now = 1000;
	ASSERT_TRUE(feed(program_cycles(0x10, 0x00)));
	// Without a clock the first read would already show the time-out; here the 100 us must pass as
	// well.
	for (u8_t s : reads(0x10, 5))
		EXPECT_EQ(s & chip_dq5, 0) << "the time limit has not passed";
	// 100 us in nanoseconds, exactly the program's modeled time.
	fake_now += 100000;
	EXPECT_EQ(reads(0x10, 1)[0] & chip_dq5, chip_dq5);
	ASSERT_TRUE(feed({{0x0, 0xF0}}));
	EXPECT_EQ(array_[0x10], 0x5A);
}

// A host that lets go of the chip does not wait out the modeled time.
TEST_F(ChipTest, SettleDoesNotWaitForTheModeledTime)
{
	rec_.erase_ms = 700;
	chip_.now_ns = fake_clock;
	fake_now = 1000;
	ASSERT_TRUE(feed(erase_cycles(0)));
	// The clock has not moved since the erase began, and no status was read, yet the erase is
	// carried out in full.
	chip_settle(chip_);
	EXPECT_FALSE(chip_busy(chip_));
	EXPECT_EQ(array_[0], 0xFF);
}
