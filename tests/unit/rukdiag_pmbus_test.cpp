/*
 * rukdiag's PMBus decoding: LINEAR11 with positive and negative exponents,
 * the linear VOUT format with its fixed exponent, and the format table.
 */
#include <gtest/gtest.h>
#include "pmbus_decode.h"

TEST(PmbusLiteral, NegativeExponentShiftsRight)
{
	/* N = -4, mantissa 192: 192000 >> 4. */
	EXPECT_EQ(pmbus_decode_literal(0xE0C0), 12000u);
}

TEST(PmbusLiteral, ZeroExponentIsMantissaTimesThousand)
{
	EXPECT_EQ(pmbus_decode_literal(0x0001), 1000u);
	EXPECT_EQ(pmbus_decode_literal(0x07FF), 2047000u);
}

TEST(PmbusLiteral, PositiveExponentShiftsLeft)
{
	/* N = 2, mantissa 3. */
	EXPECT_EQ(pmbus_decode_literal(0x1003), 12000u);
}

TEST(PmbusLiteral, ExtremeExponentsStayDefined)
{
	/* N = -16 truncates; N = 15 wraps in 32 bits: 2047000 x 32768 is
	   67076096000, which is 15 x 2^32 + 2651586560. */
	EXPECT_EQ(pmbus_decode_literal(0x8001), 0u);
	EXPECT_EQ(pmbus_decode_literal(0x7FFF), 2651586560u);
}

TEST(PmbusLinear, FixedExponentMinus13)
{
	EXPECT_EQ(pmbus_decode_linear(0x6000), 3000u);
	EXPECT_EQ(pmbus_decode_linear(0xA000), 5000u);
	EXPECT_EQ(pmbus_decode_linear(0x0000), 0u);
}

TEST(PmbusLinear, NegativeTrimShowsAsUnsigned)
{
	EXPECT_EQ(pmbus_decode_linear(0xFFFF), 7999u);
}

/* One register value read in each format: 0xE0C0 is 12 V as LINEAR11
   (192 x 2^-4) and 7.023 V as linear VOUT (57536 x 2^-13); the raw formats
   have no reading. */
TEST(PmbusDecoder, EachFormatReadsTheRegisterItsOwnWay)
{
	struct format_case {
		u32_t format;
		bool decoded;
		u32_t reading;
	};
	const format_case cases[] = {
		{PMBUS_VOUT_MODE, false, 0},
		{PMBUS_LITERAL, true, 12000},
		{PMBUS_VOUT_LINEAR, true, 7023},
		{PMBUS_CUSTOM, false, 0},
	};
	for (const format_case &c : cases) {
		pmbus_decoder_t decode = pmbus_decoder(c.format);
		ASSERT_EQ(decode != nullptr, c.decoded) << c.format;
		if (decode) {
			EXPECT_EQ(decode(0xE0C0), c.reading) << c.format;
		}
	}
}

TEST(PmbusDecoder, FormatOutsideTableHasNoDecoder)
{
	EXPECT_EQ(pmbus_decoder(4), nullptr);
	EXPECT_EQ(pmbus_decoder(0xFFFFFFFFu), nullptr);
}
