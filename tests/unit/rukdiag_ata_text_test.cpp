/*
 * rukdiag's IDENTIFY DEVICE text unpacking: high byte first, blanks kept,
 * fields cut to the page and to the output buffer.
 */
#include <string.h>
#include <string>
#include <gtest/gtest.h>
#include "ata_text.h"

namespace {

// Offers a cleared page to pack text into and an output buffer larger than any field used here.
// Words a test does not set read as NUL and so end the text.
class AtaText : public ::testing::Test {
protected:
	void SetUp() override { memset(&id_, 0, sizeof(id_)); }

	/* Packs text into the page from word first on, as the SSD stores it. */
	void put(u32_t first, const char *text)
	{
		size_t n = strlen(text);
		for (size_t i = 0; i < n; i += 2) {
			// An odd last character is paired with a blank: "ABC" becomes 0x4142, 0x4320.
			u8_t lo = i + 1 < n ? static_cast<u8_t>(text[i + 1]) : ' ';
			id_.words[first + i / 2] =
				static_cast<u16_t>(static_cast<u8_t>(text[i]) << 8 | lo);
		}
	}

	ata_identify_data_t id_;
	char out_[64];
};

}  // namespace

TEST_F(AtaText, HighByteComesFirst)
{
	// 0x44 0x53 is "DS"; copying the words as they lie in memory on a little-endian machine would
	// give "SD01".
	const u16_t words[] = {0x4453, 0x3130};
	char out[5] = {};
	ata_id_to_string(words, out, 2);
	EXPECT_STREQ(out, "DS10");
}

TEST_F(AtaText, WritesNoTerminator)
{
	const u16_t words[] = {0x4142};
	char out[4] = {'x', 'x', 'x', 'x'};
	ata_id_to_string(words, out, 1);
	// One word yields two characters, so the third byte must be untouched; ata_id_text is what
	// adds the NUL.
	EXPECT_EQ(out[2], 'x');
}

TEST_F(AtaText, SerialNumberKeepsPaddingBlanks)
{
	put(ATA_ID_SERIAL, "DS1000042           ");
	ata_id_text(&id_, ATA_ID_SERIAL, ATA_ID_SERIAL_WORDS, out_, sizeof(out_));
	EXPECT_EQ(std::string(out_), "DS1000042           ");
}

TEST_F(AtaText, BlankFirmwareRevisionIsEightBlanks)
{
	put(ATA_ID_FW_REV, "        ");
	ata_id_text(&id_, ATA_ID_FW_REV, ATA_ID_FW_REV_WORDS, out_, sizeof(out_));
	EXPECT_EQ(std::string(out_), "        ");
}

TEST_F(AtaText, ModelNumberFillsFortyCharacters)
{
	const std::string model = "RUK-SSD 256G                            ";
	ASSERT_EQ(model.size(), 40u);
	put(ATA_ID_MODEL, model.c_str());
	ata_id_text(&id_, ATA_ID_MODEL, ATA_ID_MODEL_WORDS, out_, sizeof(out_));
	EXPECT_EQ(std::string(out_), model);
}

TEST_F(AtaText, NulByteEndsTheText)
{
	id_.words[ATA_ID_FW_REV] = 0x4100;
	id_.words[ATA_ID_FW_REV + 1] = 0x4243;
	ata_id_text(&id_, ATA_ID_FW_REV, ATA_ID_FW_REV_WORDS, out_, sizeof(out_));
	// The NUL in the low half of the first word hides the "BC" after it.
	EXPECT_STREQ(out_, "A");
}

TEST_F(AtaText, FieldIsCutToTheOutputBuffer)
{
	put(0, "ABCDEFGH");
	// Only whole words are taken: five characters and a NUL would fit, but the result is "ABCD".
	char small[6];
	ata_id_text(&id_, 0, 4, small, sizeof(small));
	EXPECT_STREQ(small, "ABCD");
}

TEST_F(AtaText, FieldIsCutToThePage)
{
	// Word 255 is the last of the page, so one of the ten words asked for is used.
	id_.words[255] = 0x5A59;
	ata_id_text(&id_, 255, 10, out_, sizeof(out_));
	EXPECT_STREQ(out_, "ZY");
	// A start past the page must still write an empty string over the "ZY" left in the buffer.
	ata_id_text(&id_, 300, 10, out_, sizeof(out_));
	EXPECT_STREQ(out_, "");
}
