/*
 * Board data records: the healthy card's set, records built from field
 * values with their checksums, and the serial-number area.
 */
#include <cstring>
#include <unistd.h>

#include "base/file_util.h"
#include "card/board_data.h"
#include "card/card_create.h"
#include "test_util.h"

namespace {

// Checks board data in two stages. The first tests work on records in memory: defaults are built,
// single "name=value" fields are written into them, and byte_sum adds up the raw bytes to prove
// the checksums independently of the code that computes them. The BoardCardTest tests then create
// card folders and read the same records back from the flash and EEPROM files, so layout offsets
// and padding are covered too. A stored record has to carry a checksum that fits its final
// content, which is why those tests recompute it after a serial number or field has changed.
u32_t byte_sum(const void *p, size_t first, size_t end)
{
	u32_t sum = 0;
	// END is one past the last byte added, so (0, 1020) covers bytes 0 to 1019. Bytes are read as
	// unsigned, so 0xff adds 255 instead of taking 1 away.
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
	// The checksum runs from 1 to 256, not 0 to 255. A byte sum ending in 0x34 (52) needs 204,
	// while a sum that is already a multiple of 256 gets 256 and not 0.
	EXPECT_GE(v.v_checksum, 1u);
	EXPECT_LE(v.v_checksum, 256u);
}

TEST(BoardData, DefaultVersionOneRecordMatchesAndSumsToZero)
{
	pelmora_vpd_t v = board_default_v1();
	EXPECT_EQ(v.v_version, 1);
	// The length is stored low byte first, while the vendor id below has its high byte first.
	EXPECT_EQ(v.v_length[0], 0x94);
	EXPECT_EQ(v.v_length[1], 0x00);
	EXPECT_EQ(v.v_subsys_id[0], 0x81);
	EXPECT_EQ(v.v_subsys_id[1], 0x80);
	EXPECT_EQ(v.v_subsys_ven_id[0], RUK_PCI_SUBSYS_VENDOR_ID >> 8);
	EXPECT_EQ(v.v_subsys_ven_id[1], RUK_PCI_SUBSYS_VENDOR_ID & 0xFF);
	// The part number has 19 characters and fills its array without a terminating NUL, so the
	// string must be built with an explicit length; EXPECT_STREQ would read on into the next
	// field.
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
	// The doubled backslash puts the four characters \x41 in the argument, and the setter turns
	// them into 'A'.
	ASSERT_TRUE(board_set_v2(v, "sn=QLM\\x41", given, err)) << err;
	// The flag tells the caller whether a checksum was among the fields. It is still false here,
	// so the caller would have to compute one; after "checksum=0" it is true and the given value
	// stands.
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
	// 0x9400 is stored as 0x00, 0x94, the reverse of the byte order checked for the vendor id.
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
	// Each value misses by one step: a board number without its minor part, 256 for a byte, 17 hex
	// digits for an 8-byte name, 0x10000 for 16 bits, and 20 characters for the 19-byte part
	// number.
	EXPECT_FALSE(board_set_v2(v, "board=3", given, err));
	EXPECT_FALSE(board_set_v2(v, "board=256.0", given, err));
	EXPECT_FALSE(board_set_v2(v, "wwn=0x11223344556677889", given, err));
	EXPECT_FALSE(board_set_v2(v, "subsys=0x10000", given, err));
	EXPECT_FALSE(board_set_v1(v1, "pn=KQ3TE51730FH-PM2v030", given, err));
	EXPECT_NE(err.find("longer than 19 bytes"), std::string::npos) << err;
	// There is no '=' and so no value to write.
	EXPECT_FALSE(board_set_v1(v1, "ec", given, err));
}

TEST(BoardData, SerialAreaIsPaddedAsErasedFlash)
{
	std::string area, err;
	ASSERT_TRUE(board_serial_area("RK24", area, err));
	// The area is 18 bytes long: 4 characters and 14 bytes of 0xff. The 19 characters tried at the
	// end are one too many.
	EXPECT_EQ(area, "RK24" + std::string(14, '\xff'));
	EXPECT_EQ(board_default_serial().substr(0, 12), "RK2411000123");
	EXPECT_FALSE(board_serial_area("0123456789012345678", area, err));
}

TEST(BoardData, SerialNumberFitsEveryPlaceTheCardKeepsIt)
{
	struct row {
		// Held as std::string so that the row with a NUL in the middle keeps its full length of 4.
		std::string text;
		bool valid;
		const char *why;  // part of the message when refused
	};
	// The rows sit on the limits: 18 characters pass and 19 do not, '~' (0x7e) passes and 0x7f
	// does not. The newline row also fixes how the message quotes an unprintable byte.
	const row rows[] = {
		{"A", true, ""},
		{"RK2501000001", true, ""},
		{std::string(RUK_SERIAL_AREA_LEN, '9'), true, ""},
		{"Z-9 ~!\\", true, ""},
		{"", false, "empty"},
		{std::string(RUK_SERIAL_AREA_LEN + 1, '9'), false, "longer than 18 characters"},
		{"RK\n01", false, "'RK\\x0a01' holds characters that are not printable ASCII"},
		{"RK\x7f", false, "not printable ASCII"},
		{"RK\xc3\xa9", false, "not printable ASCII"},
		{std::string("RK\0X", 4), false, "not printable ASCII"},
	};
	for (const row &r : rows) {
		std::string err;
		EXPECT_EQ(board_serial_valid(r.text, err), r.valid) << r.text;
		if (!r.valid) {
			EXPECT_NE(err.find(r.why), std::string::npos) << r.text << ": " << err;
		}
	}
}

class BoardCardTest : public TempDirTest {};

TEST_F(BoardCardTest, NewCardCarriesTheSetAndABlankOneNone)
{
	std::string err;
	ASSERT_TRUE(card_create(path("card"), false, err)) << err;
	ASSERT_TRUE(card_create(path("blank"), true, err)) << err;
	for (const board_area &a : board_areas()) {
		// Both buffers start as zeros, so the 0xff bytes expected of the blank card can only have
		// come from its file.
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
	// The whole record is compared, stored checksum included.
	EXPECT_EQ(std::memcmp(&v2, &dflt, sizeof v2), 0);
}

// The serial number a card is made with is in every place the tools read
// one from: the device information, the EEPROM, both VPD records and the
// serial-number area; the rest of the board data stays the factory's.
TEST_F(BoardCardTest, NewCardCarriesItsOwnSerialNumber)
{
	// With 15 characters it is longer than the default's 12 and shorter than the 18-byte area, so
	// leftovers of the default and the padding after the text would both show.
	const std::string sn = "RK2501000042XYZ";
	std::string err, card = path("card");
	ASSERT_TRUE(card_create_with_serial(card, sn, err)) << err;
	card_state state;
	ASSERT_TRUE(card_load(card, state, err)) << err;
	EXPECT_EQ(state.rec.info.r_sn, sn);
	std::string eeprom = read_file(card_path(card, card_eeprom_file));
	// One byte more than the text is compared, which proves that the EEPROM pads with 0xff; the
	// version 1 record below must have a NUL in that place.
	EXPECT_EQ(eeprom.substr(8, sn.size() + 1), sn + '\xff');
	std::string flash = read_file(card_path(card, card_flash_file));
	ruk_vpd_t v2, dflt2 = board_default_v2();
	pelmora_vpd_t v1, dflt1 = board_default_v1();
	std::memcpy(&v2, flash.data() + RUK_VPD_V2_FLASH_OFF, sizeof v2);
	std::memcpy(&v1, flash.data() + RUK_VPD_V1_FLASH_OFF, sizeof v1);
	EXPECT_EQ(std::string(v2.v_sn), sn);
	EXPECT_EQ(std::string(v1.v_sn, sn.size() + 1), sn + '\0');
	// Recomputed from the record as stored, so a serial number written after the checksum was
	// taken would fail here.
	EXPECT_EQ(v2.v_checksum, board_v2_checksum(v2));
	EXPECT_EQ(v1.v_checksum, board_v1_checksum(v1));
	EXPECT_STREQ(v2.v_pn, dflt2.v_pn);
	EXPECT_EQ(std::memcmp(v1.v_wwn, dflt1.v_wwn, sizeof v1.v_wwn), 0);
	EXPECT_EQ(flash.substr(RUK_SERIAL_FLASH_OFF, RUK_SERIAL_AREA_LEN),
		  sn + std::string(RUK_SERIAL_AREA_LEN - sn.size(), '\xff'));
}

TEST_F(BoardCardTest, RefusedSerialNumberMakesNoFolder)
{
	std::string err;
	EXPECT_FALSE(card_create_with_serial(path("card"), std::string(19, 'A'), err));
	EXPECT_NE(err.find("longer than"), std::string::npos) << err;
	// A refused number must not leave an empty or half-made card behind.
	EXPECT_NE(::access(path("card").c_str(), F_OK), 0);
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
	// No checksum field was passed, so the tool has to bring the checksum up to date itself.
	EXPECT_EQ(v2.v_checksum, board_v2_checksum(v2));
	ASSERT_EQ(run_ruksim({"board", card, "zero", "v1"}).status, 0);
	ASSERT_EQ(run_ruksim({"board", card, "erase", "serial"}).status, 0);
	std::string flash = read_file(flash_file);
	// Zeroing and erasing act on the whole flash sector, not just on the bytes of the record, and
	// leave 0x00 and 0xff respectively.
	EXPECT_EQ(flash.substr(RUK_VPD_V1_FLASH_OFF, card_flash_sector),
		  std::string(card_flash_sector, '\0'));
	EXPECT_EQ(flash.substr(RUK_SERIAL_FLASH_OFF, card_flash_sector),
		  std::string(card_flash_sector, '\xff'));
	// The valid "pn=x" comes before the unknown field, yet the flash must stay as it was: one bad
	// field stops the write of all the others.
	program_result bad = run_ruksim({"board", card, "v1", "pn=x", "nosuch=1"});
	EXPECT_EQ(bad.status, 2);
	EXPECT_EQ(bad.err, "ruksim: board v1: no field 'nosuch'\n");
	EXPECT_EQ(read_file(flash_file), flash) << "nothing written";
}
