/*
 * Board data records: the healthy card's set, records built from field
 * values with their checksums, and the serial-number area.
 */
#include <cstring>

#include "base/file_util.h"
#include "card/board_data.h"
#include "card/card_create.h"
#include "test_util.h"

namespace {

u32_t byte_sum(const void *p, size_t first, size_t end)
{
	u32_t sum = 0;
	for (size_t i = first; i < end; i++)
		sum += static_cast<const u8_t *>(p)[i];
	return sum;
}

}  // namespace

TEST(BoardData, DefaultVersionTwoRecordIsValidAndRight)
{
	ruk_vpd_t v = board_default_v2();
	EXPECT_EQ(v.v_magic, RUK_VPD_MAGIC);
	EXPECT_EQ(v.v_board_major, 3);
	EXPECT_EQ(v.v_board_minor, 2);
	EXPECT_STREQ(v.v_pn, "KQ3TE51730FH-PM2v03");
	EXPECT_STREQ(v.v_ec, "03");
	EXPECT_STREQ(v.v_sn, "RK2411000123");
	EXPECT_EQ(v.v_subsys_ven_id, RUK_PCI_SUBSYS_VENDOR_ID);
	EXPECT_EQ((byte_sum(&v, 0, 1020) + v.v_checksum) % 256, 0u);
	EXPECT_GE(v.v_checksum, 1u);
	EXPECT_LE(v.v_checksum, 256u);
}

TEST(BoardData, DefaultVersionOneRecordMatchesAndSumsToZero)
{
	pelmora_vpd_t v = board_default_v1();
	EXPECT_EQ(v.v_version, 1);
	EXPECT_EQ(v.v_length[0], 0x94);
	EXPECT_EQ(v.v_length[1], 0x00);
	EXPECT_EQ(v.v_subsys_id[0], 0x81);
	EXPECT_EQ(v.v_subsys_id[1], 0x80);
	EXPECT_EQ(v.v_subsys_ven_id[0], RUK_PCI_SUBSYS_VENDOR_ID >> 8);
	EXPECT_EQ(v.v_subsys_ven_id[1], RUK_PCI_SUBSYS_VENDOR_ID & 0xFF);
	EXPECT_EQ(std::string(v.v_pn, sizeof v.v_pn), "KQ3TE51730FH-PM2v03");
	EXPECT_EQ(std::memcmp(v.v_wwn, board_default_v2().v_wwn, 8), 0);
	EXPECT_EQ(byte_sum(&v, 15, 150) % 256, 0u) << "the PCI VPD checksum rule";
}

TEST(BoardData, FieldsAreWrittenAndTheChecksumLeftToTheCaller)
{
	ruk_vpd_t v = board_default_v2();
	bool given = false;
	std::string err;
	ASSERT_TRUE(board_set_v2(v, "board=2.0", given, err)) << err;
	ASSERT_TRUE(board_set_v2(v, "wwn=0x0102030405060708", given, err)) << err;
	ASSERT_TRUE(board_set_v2(v, "sn=QLM\\x41", given, err)) << err;
	EXPECT_FALSE(given);
	EXPECT_EQ(v.v_board_major, 2);
	EXPECT_EQ(v.v_board_minor, 0);
	EXPECT_EQ(v.v_wwn[0], 1);
	EXPECT_EQ(v.v_wwn[7], 8);
	EXPECT_STREQ(v.v_sn, "QLMA");
	ASSERT_TRUE(board_set_v2(v, "checksum=0", given, err));
	EXPECT_TRUE(given);

	pelmora_vpd_t v1 = board_default_v1();
	ASSERT_TRUE(board_set_v1(v1, "subsys_ven=0x1234", given, err)) << err;
	EXPECT_EQ(v1.v_subsys_ven_id[0], 0x12) << "high byte first";
	ASSERT_TRUE(board_set_v1(v1, "length=0x9400", given, err)) << err;
	EXPECT_EQ(v1.v_length[0], 0x00) << "little-endian";
}

TEST(BoardData, BadFieldsAreRefused)
{
	ruk_vpd_t v = board_default_v2();
	pelmora_vpd_t v1 = board_default_v1();
	bool given = false;
	std::string err;
	EXPECT_FALSE(board_set_v2(v, "nosuch=1", given, err));
	EXPECT_FALSE(board_set_v2(v, "board=3", given, err));
	EXPECT_FALSE(board_set_v2(v, "board=256.0", given, err));
	EXPECT_FALSE(board_set_v2(v, "wwn=0x11223344556677889", given, err));
	EXPECT_FALSE(board_set_v2(v, "subsys=0x10000", given, err));
	EXPECT_FALSE(board_set_v1(v1, "pn=KQ3TE51730FH-PM2v030", given, err));
	EXPECT_NE(err.find("longer than 19 bytes"), std::string::npos) << err;
	EXPECT_FALSE(board_set_v1(v1, "ec", given, err));
}

TEST(BoardData, SerialAreaIsPaddedAsErasedFlash)
{
	std::string area, err;
	ASSERT_TRUE(board_serial_area("RK24", area, err));
	EXPECT_EQ(area, "RK24" + std::string(14, '\xff'));
	EXPECT_EQ(board_default_serial().substr(0, 12), "RK2411000123");
	EXPECT_FALSE(board_serial_area("0123456789012345678", area, err));
}

class BoardCardTest : public TempDirTest {};

TEST_F(BoardCardTest, NewCardCarriesTheSetAndABlankOneNone)
{
	std::string err;
	ASSERT_TRUE(card_create(path("card"), false, err)) << err;
	ASSERT_TRUE(card_create(path("blank"), true, err)) << err;
	for (const board_area &a : board_areas()) {
		std::string card(a.length, '\0'), blank(a.length, '\0');
		ASSERT_TRUE(read_file_at(card_path(path("card"), card_flash_file), card.data(),
					 a.length, a.offset));
		ASSERT_TRUE(read_file_at(card_path(path("blank"), card_flash_file), blank.data(),
					 a.length, a.offset));
		EXPECT_EQ(blank, std::string(a.length, '\xff')) << a.name;
		EXPECT_NE(card, blank) << a.name;
	}
	ruk_vpd_t v2;
	ASSERT_TRUE(read_file_at(card_path(path("card"), card_flash_file), &v2, sizeof v2,
				 RUK_VPD_V2_FLASH_OFF));
	ruk_vpd_t dflt = board_default_v2();
	EXPECT_EQ(std::memcmp(&v2, &dflt, sizeof v2), 0);
}

TEST_F(BoardCardTest, RuksimBoardWritesErasesAndZeroes)
{
	std::string err, card = path("card");
	ASSERT_TRUE(card_create(card, false, err)) << err;
	ASSERT_EQ(run_ruksim({"board", card, "v2", "board=3.1", "pn=KQ3TE51730FH-PM2v02"}).status,
		  0);
	ruk_vpd_t v2;
	std::string flash_file = card_path(card, card_flash_file);
	ASSERT_TRUE(read_file_at(flash_file, &v2, sizeof v2, RUK_VPD_V2_FLASH_OFF));
	EXPECT_EQ(v2.v_board_minor, 1);
	EXPECT_STREQ(v2.v_pn, "KQ3TE51730FH-PM2v02");
	EXPECT_EQ(v2.v_checksum, board_v2_checksum(v2));
	ASSERT_EQ(run_ruksim({"board", card, "zero", "v1"}).status, 0);
	ASSERT_EQ(run_ruksim({"board", card, "erase", "serial"}).status, 0);
	std::string flash = read_file(flash_file);
	EXPECT_EQ(flash.substr(RUK_VPD_V1_FLASH_OFF, card_flash_sector),
		  std::string(card_flash_sector, '\0'));
	EXPECT_EQ(flash.substr(RUK_SERIAL_FLASH_OFF, card_flash_sector),
		  std::string(card_flash_sector, '\xff'));
	program_result bad = run_ruksim({"board", card, "v1", "pn=x", "nosuch=1"});
	EXPECT_EQ(bad.status, 2);
	EXPECT_EQ(bad.err, "ruksim: board v1: no field 'nosuch'\n");
	EXPECT_EQ(read_file(flash_file), flash) << "nothing written";
}
