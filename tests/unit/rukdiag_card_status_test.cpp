/*
 * rukdiag's reading of the status word: the four status bytes, the ready
 * half, the readiness result and the texts, with values outside the tables.
 */
#include <string>
#include <gtest/gtest.h>
#include "card_status.h"

namespace {

/* A status word from its parts, as the driver lays it out. */
constexpr u64_t word(u32_t ready, u8_t post, u8_t ssd, u8_t scap, u8_t charge)
{
	return u64_t{ready} << 32 | u64_t{charge} << 24 | u64_t{scap} << 16 | u64_t{ssd} << 8 | post;
}

}  // namespace

/* Status words as a card reports them: a healthy emulated card, and one
   whose memory test failed, charging at 87 % with its SSD erasing. */
TEST(CardStatus, BytesComeFromTheLowHalf)
{
	struct word_case {
		u64_t word;
		u8_t post, ssd, scap, charge;
	};
	const word_case cases[] = {
		{0x0000000164020201ull, DRAM_POST_SUCCESS, SSD_CONNECTED, SCAP_CHARGED, 100},
		{0x0000000057010102ull, DRAM_POST_FAILED, SSD_ERASE_IN_PROGRESS, SCAP_CHARGING, 87},
	};
	for (const word_case &c : cases) {
		ruk_status_t s = status_from_word(c.word);
		EXPECT_EQ(s.r_post_res, c.post) << std::hex << c.word;
		EXPECT_EQ(s.r_ssd_stat, c.ssd) << std::hex << c.word;
		EXPECT_EQ(s.r_scap_stat, c.scap) << std::hex << c.word;
		EXPECT_EQ(s.r_scap_charge, c.charge) << std::hex << c.word;
	}
}

/* The helper below builds the words the readiness tests use. */
TEST(CardStatus, TestWordsLieAsTheCardsDo)
{
	EXPECT_EQ(word(1, DRAM_POST_SUCCESS, SSD_CONNECTED, SCAP_CHARGED, 100), 0x0000000164020201ull);
	EXPECT_EQ(word(0, DRAM_POST_FAILED, SSD_ERASE_IN_PROGRESS, SCAP_CHARGING, 87),
		  0x0000000057010102ull);
}

TEST(CardStatus, ReadyIsAnyBitOfTheHighHalf)
{
	EXPECT_TRUE(status_write_ready(word(1, 0, 0, 0, 0)));
	EXPECT_TRUE(status_write_ready(word(0x80000000u, 0, 0, 0, 0)));
	EXPECT_FALSE(status_write_ready(word(0, 0xFF, 0xFF, 0xFF, 0xFF)));
}

TEST(WriteReadiness, HealthyReadyCardIsZero)
{
	EXPECT_EQ(write_readiness(word(1, DRAM_POST_SUCCESS, SSD_CONNECTED, SCAP_CHARGED, 100)), 0);
	EXPECT_EQ(write_readiness(word(1, DRAM_POST_SKIPPED, SSD_ERASE_IN_PROGRESS, SCAP_CHARGING, 40)),
		  0);
}

TEST(WriteReadiness, HealthyCardNotYetReadyIsOne)
{
	EXPECT_EQ(write_readiness(word(0, DRAM_POST_SUCCESS, SSD_CONNECTED, SCAP_CHARGING, 20)), 1);
}

TEST(WriteReadiness, ReadyCardWithoutSupercapIsMinusOne)
{
	EXPECT_EQ(write_readiness(word(1, DRAM_POST_SUCCESS, SSD_CONNECTED, SCAP_NOT_CONNECTED, 0)),
		  -1);
}

TEST(WriteReadiness, FailedMemoryTestOrUnusableSsdIsMinusOne)
{
	EXPECT_EQ(write_readiness(word(1, DRAM_POST_FAILED, SSD_CONNECTED, SCAP_CHARGED, 100)), -1);
	EXPECT_EQ(write_readiness(word(1, DRAM_POST_SUCCESS, SSD_IO_FAILS, SCAP_CHARGED, 100)), -1);
	EXPECT_EQ(write_readiness(word(1, DRAM_POST_SUCCESS, 200, SCAP_CHARGED, 100)), -1);
}

TEST(WriteReadiness, UnknownSupercapOrPostValueDoesNotFail)
{
	EXPECT_EQ(write_readiness(word(1, 9, SSD_CONNECTED, 9, 100)), 0);
}

TEST(StatusText, KnownValues)
{
	EXPECT_EQ(std::string(scap_status_text(SCAP_CHARGED)), "Charging complete");
	EXPECT_EQ(std::string(scap_status_text(SCAP_DEGRADED)), "Degraded");
	EXPECT_EQ(std::string(ssd_status_text(SSD_EOL_REACHED)), "End Of Life Reached");
	EXPECT_EQ(std::string(post_status_text(DRAM_POST_FAILED)), "POST Failed");
}

TEST(StatusText, ValuesPastTheTablesAreUnknown)
{
	EXPECT_EQ(std::string(scap_status_text(5)), "Unknown");
	EXPECT_EQ(std::string(ssd_status_text(7)), "Unknown");
	EXPECT_EQ(std::string(post_status_text(3)), "Unknown");
	EXPECT_EQ(std::string(post_status_text(0xFFFFFFFFu)), "Unknown");
}
