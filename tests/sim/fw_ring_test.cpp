/*
 * The event ring as the firmware writes it: entries after the write
 * pointer, wrapping at the end, never overtaking the read pointer, the
 * unread count following the pointers, and the events the requests log.
 */
#include <cstring>

#include "fw_fixture.h"

namespace {

ruk_event_t event(u32_t time, u16_t num, u32_t data)
{
	return ruk_event_t{time, num, 0, 0, data};
}

}  // namespace

// Tests the ring both directly, through ring_append on a card state in memory, and through
// requests that log events on the saved card.
class RingTest : public FwTest {
protected:
	// A ring of `max` entries with the given pointers, set behind the
	// firmware's back as `ruksim set` would.
	card_state ring(u32_t max, u32_t rd, u32_t wr)
	{
		// Only the returned copy is changed; nothing is saved, so a later load() still gives the
		// card's own pointers.
		card_state card = load();
		card.rec.events.e_max_events = max;
		card.rec.events.e_rd_ptr = rd;
		card.rec.events.e_wr_ptr = wr;
		return card;
	}
	// Reads the slot from the NVSRAM file rather than through the ring code, which proves that an
	// append reached the file.
	ruk_event_t entry(u32_t index)
	{
		ruk_event_t e;
		std::string nvsram = read_file(card_path(card_, card_nvsram_file));
		std::memcpy(&e, nvsram.data() + card_ring_offset + index * sizeof e, sizeof e);
		return e;
	}
};

// The pointers are given as read, write, then the ring's size. The count is the write pointer
// minus the read pointer, plus the size when that is negative: 2 - 98 + 100 = 4. A size of zero
// needs its own answer, as there is nothing to wrap around.
TEST_F(RingTest, UnreadCountWrapsLikeTheHostCountsIt)
{
	EXPECT_EQ(ring_unread({0, 0, 0, 100}), 0u);
	EXPECT_EQ(ring_unread({0, 98, 2, 100}), 4u);
	EXPECT_EQ(ring_unread({0, 10, 5, 100}), 95u);
	EXPECT_EQ(ring_unread({0, 0, 5, 0}), 0u) << "no ring, nothing unread";
}

TEST_F(RingTest, AppendWritesAfterTheWritePointerAndWraps)
{
	// The write pointer names the last entry written, so the new one goes to the slot after it: 3
	// + 1 wraps to 0. The unread entries are then slots 3 and 0.
	card_state card = ring(4, 2, 3);
	ASSERT_TRUE(ring_append(card_, card, event(7, 47, 4950)));
	EXPECT_EQ(card.rec.events.e_wr_ptr, 0u);
	EXPECT_EQ(card.rec.info.r_events_unread, 2u);
	EXPECT_EQ(entry(0).e_num, 47);
	EXPECT_EQ(entry(0).e_data, 4950u);
	EXPECT_EQ(entry(0).e_time, 7u);
}

TEST_F(RingTest, FullRingDropsItsOldestUnreadEntry)
{
	// Equal pointers mean an empty ring, so four slots hold at most three unread entries. The new
	// entry takes slot 1, where the read pointer stands, and pushes that pointer to 2; the entry
	// in slot 2 is lost, leaving 3, 0 and 1.
	card_state card = ring(4, 1, 0);  // 3 unread: 2, 3, 0
	ASSERT_EQ(ring_unread(card.rec.events), 3u);
	ASSERT_TRUE(ring_append(card_, card, event(9, 47, 1)));
	EXPECT_EQ(card.rec.events.e_wr_ptr, 1u);
	EXPECT_EQ(card.rec.events.e_rd_ptr, 2u) << "the write pointer never reaches the read pointer";
	EXPECT_EQ(card.rec.info.r_events_unread, 3u);
	std::vector<ring_entry> entries;
	ASSERT_TRUE(ring_list(card_, card, false, entries));
	ASSERT_EQ(entries.size(), 3u);
	EXPECT_EQ(entries[0].index, 3u);
	EXPECT_EQ(entries[2].index, 1u);
	EXPECT_EQ(entries[2].ev.e_time, 9u);
}

TEST_F(RingTest, RingWithPointersOutOfRangeTakesNoEvents)
{
	// A pointer equal to the size is already out of range, as slots count from 0. The last two
	// rings have their pointers at 0 and are refused for their size.
	for (card_state card : {ring(4, 4, 0), ring(4, 0, 4), ring(0, 0, 0), ring(100000, 0, 0)}) {
		event_log_t before = card.rec.events;
		EXPECT_FALSE(ring_append(card_, card, event(1, 47, 1)));
		// A refused event must leave the pointers and the size exactly as they were.
		EXPECT_EQ(std::memcmp(&before, &card.rec.events, sizeof before), 0);
	}
}

TEST_F(RingTest, UnreadCountFollowsPointersSetByHand)
{
	set({"events.e_wr_ptr=7"});
	EXPECT_EQ(load().rec.info.r_events_unread, 7u);
	set({"events.e_rd_ptr=9"});
	// 7 - 9 is negative, so the ring's 1024 entries are added: 1022.
	EXPECT_EQ(load().rec.info.r_events_unread, 1022u);
	// Moving the read pointer up to the write pointer marks everything as read.
	ASSERT_EQ(req(RUK_IOC_SET_EVENT_RD_PTR, 7), 0);
	EXPECT_EQ(load().rec.info.r_events_unread, 0u);
}

TEST_F(RingTest, RequestsLogWhatHappensToTheCard)
{
	ASSERT_EQ(req(RUK_IOC_CLEAR_ERROR), 0);
	ASSERT_EQ(req(RUK_IOC_SSD_FORMAT), 0);
	ASSERT_EQ(req(RUK_IOC_FORCED_ECC_ON, 0x5A), 0);
	ASSERT_EQ(req(RUK_IOC_FORCED_ECC_OFF), 0);
	ASSERT_EQ(req(RUK_IOC_RESTORE), 0);
	EXPECT_EQ(unread_after(2), (event_list{{RUKEV_DEV_ERR_CLEARED, 0},
					       {RUKEV_SSD_FORMATTED, 0},
					       {RUKEV_FORCE_ECC_ENABLED, 0x5A},
					       {RUKEV_FORCE_ECC_DISABLED, 0},
					       {RUKEV_DATA_RESTORE_START, 0},
					       {RUKEV_DATA_RESTORE_DONE, 0}}));
	// The new card's two events plus the six logged here.
	EXPECT_EQ(load().rec.info.r_events_unread, 8u);
}

TEST_F(RingTest, BackupEventsCarryVoltageAndOffsetReached)
{
	ASSERT_EQ(req(RUK_IOC_BACKUP), 0);
	u32_t reached = static_cast<u32_t>(card_dram_usable(load()) / 8);
	// The voltage takes the low 13 bits, which hold up to 8191, so 4900 fits. The mask clears
	// those bits of the offset, which is thereby rounded down to a multiple of 0x2000.
	EXPECT_EQ(unread_after(2), (event_list{{RUKEV_DATA_BACKUP_START, 4900},
					       {RUKEV_DATA_BACKUP_DONE, (reached & ~0x1FFFu) | 4900}}));
}

TEST_F(RingTest, InjectedErrorLogsInjectionAndFailure)
{
	ASSERT_EQ(req(RUK_IOC_INJECT_ERROR, RUK_INJE_SCAP_LOW_VOL), 0);
	ASSERT_EQ(req(RUK_IOC_INJECT_ERROR, RUK_INJE_INV_DATA), 0);
	// Each injection logs itself first, with the injected code as data, and then the failure it
	// causes.
	EXPECT_EQ(unread_after(2), (event_list{{RUKEV_ERR_INJECTED, RUK_INJE_SCAP_LOW_VOL},
					       {RUKEV_SCAP_VOL_LOW, 4200},
					       {RUKEV_ERR_INJECTED, RUK_INJE_INV_DATA},
					       {RUKEV_DATA_LOSS_DETECTED, 0}}));
}

TEST_F(RingTest, SsdFirmwareUpdateLogsItsSize)
{
	char image[] = "SF3.2.0";
	// Eight bytes: the seven characters and the terminating null.
	file_info_t f{reinterpret_cast<u8_t *>(image), 8, 0};
	ASSERT_EQ(req(RUK_IOC_SSD_FW_UPDATE, &f), 0);
	EXPECT_EQ(unread_after(2), (event_list{{RUKEV_SSD_FW_UPDATED, 8}}));
}

TEST_F(RingTest, EventsAreStampedWithTheFirmwaresUptime)
{
	set({"info.r_uptime=5000"});
	ASSERT_EQ(req(RUK_IOC_CLEAR_ERROR), 0);
	// The write pointer names the newest entry, so this is the event just logged.
	EXPECT_EQ(entry(load().rec.events.e_wr_ptr).e_time, 5000u);
}
