/*
 * The event ring against the emulated card: unread counts, wrapped and
 * limited copies in oldest-first order, pointers out of range, clearing by
 * count. Ring entries are written straight into the card's nvsram.bin, each
 * carrying its own index in e_data so the order of a copy can be read back.
 */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "ruklib.h"
#include "card_fixture.h"

namespace {

/* Where a fresh emulated card keeps its ring. */
constexpr u32_t RING_OFFSET = 0x1000;

// A test lays out a ring with make_ring, calls the library through fd_, and then checks the copied
// e_data values and the read pointer held by the simulator. Since e_data equals the entry's index,
// the order of a copy can be compared with a plain list of numbers.
class EventRingTest : public OpenCardTest {
protected:
	/* A ring of max entries whose entry i has e_data i; pointers as given. */
	void make_ring(u32_t max, u32_t rd, u32_t wr, u32_t offset = RING_OFFSET)
	{
		std::vector<ruk_event_t> entries(max);
		for (u32_t i = 0; i < max; i++)
			entries[i] = ruk_event_t{1000 + i, 47, 0, 0, i};
		write_nvsram(offset, entries.data(), entries.size() * sizeof(ruk_event_t));
		// The descriptor is set after the entries are in place. The pointers are not checked here,
		// so tests can also pass values outside the ring.
		sim_ok({"set", "events.e_nvsram_offset=" + std::to_string(offset),
			"events.e_max_events=" + std::to_string(max),
			"events.e_rd_ptr=" + std::to_string(rd), "events.e_wr_ptr=" + std::to_string(wr)});
	}

	// The ASSERT macros return from this helper alone and need it to be void; a failure is
	// recorded, but the calling test goes on.
	void write_nvsram(u32_t offset, const void *data, size_t size)
	{
		// Without O_CREAT or O_TRUNC the file must already exist, and the bytes around the written
		// range are kept.
		int f = open((card_ + "/nvsram.bin").c_str(), O_WRONLY);
		ASSERT_GE(f, 0);
		ASSERT_EQ(pwrite(f, data, size, offset), static_cast<ssize_t>(size));
		close(f);
	}

	/* The e_data of each copied entry: the ring indices in copy order. */
	static std::vector<u32_t> indices(const std::vector<ruk_event_t> &ev, u32_t n)
	{
		// n may not exceed ev.size(), as the index is unchecked.
		std::vector<u32_t> out;
		for (u32_t i = 0; i < n; i++)
			out.push_back(ev[i].e_data);
		return out;
	}

	// Both ends are included: range(11, 14) gives 11, 12, 13, 14.
	static std::vector<u32_t> range(u32_t first, u32_t last)
	{
		std::vector<u32_t> out;
		for (u32_t i = first; i <= last; i++)
			out.push_back(i);
		return out;
	}

	// a is taken by value, so it can be extended and returned without changing the caller's list.
	static std::vector<u32_t> join(std::vector<u32_t> a, const std::vector<u32_t> &b)
	{
		a.insert(a.end(), b.begin(), b.end());
		return a;
	}

	// Asks the simulator and not the library, so the pointer is checked independently of the code
	// under test.
	u32_t read_ptr() { return static_cast<u32_t>(std::stoul(sim_show("events.e_rd_ptr"))); }
};

}  // namespace

TEST_F(EventRingTest, EmptyRingCopiesNothingAndMapsNoWindow)
{
	// Equal pointers mean an empty ring, wherever they stand.
	make_ring(100, 5, 5);
	uint32_t n = 77;
	ASSERT_EQ(ruk_get_nr_events(fd_, &n), 0);
	EXPECT_EQ(n, 0u);
	std::vector<ruk_event_t> ev(10);
	n = 77;
	// Clearing the log leaves just the requests of ruk_get_events to search, so a window mapped
	// for an empty ring would show.
	sim_ok({"log", "--clear"});
	EXPECT_EQ(ruk_get_events(fd_, ev.data(), 10, &n), 0);
	EXPECT_EQ(n, 0u);
	EXPECT_EQ(request_log().find("MMAP_NVSRAM"), std::string::npos);
}

// rd names the entry read last, so copying starts at rd + 1 and ends with wr. The unread count is
// wr - rd, plus max if that is negative: rd 98 and wr 2 in a ring of 100 give 4, entries 99, 0, 1
// and 2. A full ring of 8 therefore holds 7 unread entries.
TEST_F(EventRingTest, CopiesOldestFirst)
{
	struct copy_case {
		const char *name;
		u32_t max, rd, wr, limit;
		u32_t unread;               /* ruk_get_nr_events */
		std::vector<u32_t> copied;  /* ring indices, in copy order */
	};
	// With a limit of 20, the wrapped case takes 9 entries, 91 to 99, and then 11 more, 0 to 10.
	// The newest entries are the ones left out.
	const std::vector<copy_case> cases = {
		{"plain run", 100, 10, 14, 50, 4, range(11, 14)},
		{"run that wraps", 100, 98, 2, 50, 4, {99, 0, 1, 2}},
		{"first index wraps", 100, 99, 3, 50, 4, range(0, 3)},
		{"limited to the oldest", 100, 10, 5, 40, 95, range(11, 50)},
		{"limited inside a wrap", 100, 90, 50, 20, 60, join(range(91, 99), range(0, 10))},
		{"full ring", 8, 3, 2, 50, 7, {4, 5, 6, 7, 0, 1, 2}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		make_ring(c.max, c.rd, c.wr);
		uint32_t n = 0;
		ASSERT_EQ(ruk_get_nr_events(fd_, &n), 0);
		EXPECT_EQ(n, c.unread);

		const std::vector<u32_t> &want = c.copied;
		// One entry more than the limit keeps ev[n] inside the buffer even when the limit is
		// reached, so the marker behind the copy can be checked.
		std::vector<ruk_event_t> ev(c.limit + 1, ruk_event_t{0, 0, 0, 0, 0xDEAD});
		ASSERT_EQ(ruk_get_events(fd_, ev.data(), c.limit, &n), 0);
		ASSERT_EQ(n, want.size());
		EXPECT_EQ(indices(ev, n), want);
		EXPECT_EQ(ev[n].e_data, 0xDEADu) << "nothing written past the copied entries";
		// e_time is 1000 plus the index, which shows that more of the entry than e_data was
		// copied.
		EXPECT_EQ(ev[0].e_time, 1000 + want[0]);
		EXPECT_EQ(read_ptr(), c.rd) << "reading leaves the ring unchanged";
	}
}

TEST_F(EventRingTest, PointersOutOfRangeAreRefused)
{
	struct range_case {
		u32_t rd, wr;
		const char *numbers;  /* after the message's fixed words */
	};
	// The message prints the highest valid index, 0x63 or 99 for a ring of 100, so a pointer of
	// 100 is the first one refused.
	const std::vector<range_case> cases = {
		{100, 2, "rd: 0x00000064, wr: 0x00000002, max: 0x00000063\n"},
		{2, 100, "rd: 0x00000002, wr: 0x00000064, max: 0x00000063\n"},
		{0xFFFFFFFF, 0, "rd: 0xFFFFFFFF, wr: 0x00000000, max: 0x00000063\n"},
	};
	for (const auto &c : cases) {
		const std::string message = std::string("Event Log Pointers out of range! ") + c.numbers;
		SCOPED_TRACE(message);
		make_ring(100, c.rd, c.wr);
		std::vector<ruk_event_t> ev(10, ruk_event_t{0, 0, 0, 0, 0xDEAD});
		uint32_t n = 77;
		testing::internal::CaptureStderr();
		EXPECT_EQ(ruk_get_events(fd_, ev.data(), 10, &n), -1);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
		// A refused ring sets the count to 0 but leaves the caller's entries alone.
		EXPECT_EQ(n, 0u);
		EXPECT_EQ(ev[0].e_data, 0xDEADu);

		testing::internal::CaptureStderr();
		// Clearing applies the same range test and prints the same message, and the read pointer
		// must not move.
		EXPECT_EQ(ruk_clear_events(fd_, 1), -1);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
		EXPECT_EQ(read_ptr(), c.rd);
	}
}

/* The count alone applies no range test. */
TEST_F(EventRingTest, CountIgnoresRange)
{
	make_ring(100, 100, 2);
	uint32_t n = 0;
	EXPECT_EQ(ruk_get_nr_events(fd_, &n), 0);
	EXPECT_EQ(n, 2u);  /* 2 - 100 + 100 */
}

TEST_F(EventRingTest, BadArgumentsLeaveCountAlone)
{
	// The ring itself is valid, so the failures come from the arguments. They are refused before
	// the count is touched, unlike a failed request, which sets it to 0.
	make_ring(100, 10, 14);
	std::vector<ruk_event_t> ev(4);
	uint32_t n = 77;
	EXPECT_EQ(ruk_get_events(fd_, nullptr, 4, &n), -1);
	EXPECT_EQ(ruk_get_events(fd_, ev.data(), 0, &n), -1);
	EXPECT_EQ(n, 77u);
}

TEST_F(EventRingTest, FailedRequestOrWindowGivesMinusOne)
{
	make_ring(100, 10, 14);
	std::vector<ruk_event_t> ev(4);
	uint32_t n = 77;

	// Three failures serve the three calls that follow.
	sim_ok({"fail", "GET_EVENT_LOG", "EIO", "--times", "3"});
	EXPECT_EQ(ruk_get_nr_events(fd_, &n), -1);
	EXPECT_EQ(n, 0u);
	n = 77;
	EXPECT_EQ(ruk_get_events(fd_, ev.data(), 4, &n), -1);
	EXPECT_EQ(n, 0u);
	EXPECT_EQ(ruk_clear_events(fd_, 1), -1);

	// This time the descriptor can be read and the mapping of the window fails, which must also
	// leave a count of 0.
	sim_ok({"fail", "MMAP_NVSRAM", "ENOMEM", "--times", "1"});
	n = 77;
	EXPECT_EQ(ruk_get_events(fd_, ev.data(), 4, &n), -1);
	EXPECT_EQ(n, 0u);
}

/* A descriptor placing the ring past the window's end is refused before any copy. */
TEST_F(EventRingTest, RingOutsideTheWindowIsRefused)
{
	make_ring(100, 10, 14);
	// The entries were written at the normal offset; just the descriptor is changed, so the test
	// itself writes nothing outside the window.
	sim_ok({"set", "events.e_nvsram_offset=0x1FFF0"});
	std::vector<ruk_event_t> ev(4, ruk_event_t{0, 0, 0, 0, 0xDEAD});
	uint32_t n = 77;
	errno = 0;
	EXPECT_EQ(ruk_get_events(fd_, ev.data(), 4, &n), -1);
	// Other failures return -1 as well; ERANGE tells this one apart.
	EXPECT_EQ(errno, ERANGE);
	EXPECT_EQ(n, 0u);
	EXPECT_EQ(ev[0].e_data, 0xDEADu);
}

/* The last entry of a ring that ends exactly at the window's end is copied. */
TEST_F(EventRingTest, RingEndingAtTheWindowEnd)
{
	const u32_t max = 16;
	// rd is 14 and wr 15, so the single unread entry is number 15, whose last byte is the last of
	// the window. A bounds check off by one would refuse it.
	make_ring(max, max - 2, max - 1, RUK_NVSRAM_WIN_LEN - max * sizeof(ruk_event_t));
	std::vector<ruk_event_t> ev(4);
	uint32_t n = 0;
	ASSERT_EQ(ruk_get_events(fd_, ev.data(), 4, &n), 0);
	ASSERT_EQ(n, 1u);
	EXPECT_EQ(ev[0].e_data, max - 1);
}

TEST_F(EventRingTest, ClearMovesReadPointerByCount)
{
	struct clear_case {
		const char *name;
		u32_t max, rd, wr, clear;
		int result;
		u32_t new_rd;
	};
	// Clearing 5 when 4 are unread still returns 0 but leaves rd at 10. Otherwise rd moves on by
	// the count and wraps at max: 95 + 4 stays at 99, 95 + 5 becomes 0 and 95 + 10 becomes 5.
	const std::vector<clear_case> cases = {
		{"all unread", 100, 10, 14, 4, 0, 14},
		{"one more than unread", 100, 10, 14, 5, 0, 10},
		{"across the end", 100, 95, 10, 10, 0, 5},
		{"some of them", 100, 95, 10, 3, 0, 98},
		{"up to the last index", 100, 95, 10, 4, 0, 99},
		{"exactly to index 0", 100, 95, 10, 5, 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		make_ring(c.max, c.rd, c.wr);
		EXPECT_EQ(ruk_clear_events(fd_, c.clear), c.result);
		EXPECT_EQ(read_ptr(), c.new_rd);
	}
}

TEST_F(EventRingTest, ClearPassesTheRequestResult)
{
	make_ring(100, 10, 14);
	sim_ok({"fail", "SET_EVENT_RD_PTR", "ETIME", "--times", "1"});
	errno = 0;
	EXPECT_EQ(ruk_clear_events(fd_, 2), -1);
	EXPECT_EQ(errno, ETIME);
	// The failed request must leave the pointer where make_ring put it.
	EXPECT_EQ(read_ptr(), 10u);
}
