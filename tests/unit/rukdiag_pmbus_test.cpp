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
	/* N = -16 truncates; N = 15 wraps in 32 bits. */
	EXPECT_EQ(pmbus_decode_literal(0x8001), 0u);
	EXPECT_EQ(pmbus_decode_literal(0x7FFF), static_cast<u32_t>(2047000u << 15));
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

TEST(PmbusDecoder, RawFormatsHaveNoDecoder)
{
	EXPECT_EQ(pmbus_decoder(PMBUS_VOUT_MODE), nullptr);
	EXPECT_EQ(pmbus_decoder(PMBUS_CUSTOM), nullptr);
	EXPECT_EQ(pmbus_decoder(PMBUS_LITERAL), &pmbus_decode_literal);
	EXPECT_EQ(pmbus_decoder(PMBUS_VOUT_LINEAR), &pmbus_decode_linear);
}

TEST(PmbusDecoder, FormatOutsideTableHasNoDecoder)
{
	EXPECT_EQ(pmbus_decoder(4), nullptr);
	EXPECT_EQ(pmbus_decoder(0xFFFFFFFFu), nullptr);
}
