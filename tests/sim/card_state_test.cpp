/*
 * The card folder: what `create` makes, and the state file's round trip
 * and its refusal of bad content.
 */
#include <fstream>
#include <sys/stat.h>

#include "card/card_create.h"
#include "card/card_state.h"
#include "test_util.h"

// Tests a card folder from creation to reload. card_create lays out the files, card_load and
// card_save move the state between its file and a card_state, and card_to_json and card_from_json
// are the text form, tested here without a folder. Sizes and contents are checked on the files
// themselves.
class CardStateTest : public TempDirTest {};

TEST_F(CardStateTest, CreateMakesEveryFileAtItsSize)
{
	std::string err;
	ASSERT_TRUE(card_create(path("card"), false, err)) << err;
	struct file_size {
		const char *name;
		off_t size;
	};
	// The shift needs off_t, because 8 << 30 does not fit an int.
	for (const file_size &f : {file_size{card_flash_file, 8 << 20},
				   file_size{card_nvsram_file, 128 << 10},
				   file_size{card_regs_file, 1 << 20},
				   file_size{card_eeprom_file, 256},
				   file_size{card_memory_file, off_t{8} << 30}}) {
		struct stat st;
		ASSERT_EQ(::stat(card_path(path("card"), f.name).c_str(), &st), 0) << f.name;
		EXPECT_EQ(st.st_size, f.size) << f.name;
	}
	struct stat mem;
	ASSERT_EQ(::stat(card_path(path("card"), card_memory_file).c_str(), &mem), 0);
	// st_blocks counts units of 512 bytes, so less than 8 KiB may be in use for a file of 8 GiB.
	EXPECT_LT(mem.st_blocks, 16) << "the DRAM file is sparse";
}

TEST_F(CardStateTest, CreateRefusesAFolderInUse)
{
	std::string err;
	ASSERT_TRUE(card_create(path("card"), false, err)) << err;
	EXPECT_FALSE(card_create(path("card"), false, err));
	EXPECT_NE(err.find("not empty"), std::string::npos);
}

TEST_F(CardStateTest, BlankCardHasZeroRecordsAndErasedFlash)
{
	std::string err;
	ASSERT_TRUE(card_create(path("card"), true, err)) << err;
	card_state card;
	ASSERT_TRUE(card_load(path("card"), card, err)) << err;
	EXPECT_EQ(card.rec.info.r_flags, 0u);
	EXPECT_EQ(card.rec.info.r_sn[0], '\0');
	EXPECT_TRUE(card.thermal.empty());
	std::string flash = read_file(card_path(path("card"), card_flash_file));
	EXPECT_EQ(flash, std::string(8 << 20, '\xff'));
}

TEST_F(CardStateTest, StateRoundTripsThroughJson)
{
	card_state a;
	card_defaults(a);
	a.err_blocks.push_back(err_block_t{0x40, 0x1000, 3});
	a.rec.info.r_sc_trim_vout = -7;
	// The largest 64-bit value would come back changed if numbers passed through a double, which
	// is exact only up to 53 bits. The -7 above does the same job for the sign.
	a.rec.aio.completed_id = ~u64_t{0};
	card_state b;
	std::string err;
	ASSERT_TRUE(card_from_json(card_to_json(a), b, err)) << err;
	EXPECT_EQ(card_to_json(a), card_to_json(b));
	EXPECT_EQ(b.rec.info.r_sc_trim_vout, -7);
	EXPECT_EQ(b.err_blocks[0].e_blk_size, 0x1000u);
	EXPECT_EQ(b.rec.aio.completed_id, ~u64_t{0});
}

TEST_F(CardStateTest, BadStateIsRefusedWithItsPlace)
{
	card_state card;
	std::string err;
	// 300 does not fit the one-byte field, and the message must name the path to it. The others
	// are cut-off text, an array of the wrong length and a number in place of a list.
	EXPECT_FALSE(card_from_json("{\"info\": {\"r_eeprom_ver\": 300}}", card, err));
	EXPECT_NE(err.find("info.r_eeprom_ver"), std::string::npos) << err;
	EXPECT_FALSE(card_from_json("{\"info\": ", card, err));
	EXPECT_FALSE(card_from_json("{\"backup\": {\"b_start_time\": [1, 2]}}", card, err));
	EXPECT_FALSE(card_from_json("{\"thermal\": 5}", card, err));
}

TEST_F(CardStateTest, SaveLeavesNoTemporaryFile)
{
	std::string err;
	ASSERT_TRUE(card_create(path("card"), false, err)) << err;
	card_state card;
	ASSERT_TRUE(card_load(path("card"), card, err)) << err;
	card.rec.counters.fw_reset = 9;
	ASSERT_TRUE(card_save(path("card"), card, err)) << err;
	struct stat st;
	// Saving goes through a ".tmp" file beside the state file, which must be gone after success.
	EXPECT_NE(::stat((card_path(path("card"), card_state_file) + ".tmp").c_str(), &st), 0);
	card_state again;
	ASSERT_TRUE(card_load(path("card"), again, err)) << err;
	EXPECT_EQ(again.rec.counters.fw_reset, 9u);
}
