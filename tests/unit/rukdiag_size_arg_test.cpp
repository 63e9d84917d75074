/*
 * rukdiag's size arguments: plain numbers, lower-case binary suffixes, the
 * hexadecimal h form and text without digits.
 */
#include <gtest/gtest.h>
#include "size_arg.h"

TEST(GetBytes, PlainNumber)
{
	EXPECT_EQ(get_bytes("4096"), 4096u);
}

TEST(GetBytes, LowerCaseSuffixesMultiply)
{
	EXPECT_EQ(get_bytes("4k"), 4096u);
	EXPECT_EQ(get_bytes("3m"), 3u << 20);
	EXPECT_EQ(get_bytes("2g"), 2ull << 30);
}

TEST(GetBytes, UpperCaseSuffixesDoNotCount)
{
	EXPECT_EQ(get_bytes("4K"), 4u);
	EXPECT_EQ(get_bytes("1M"), 1u);
	EXPECT_EQ(get_bytes("1G"), 1u);
}

TEST(GetBytes, HSuffixReadsTheWholeArgumentAsHex)
{
	EXPECT_EQ(get_bytes("10h"), 16u);
	EXPECT_EQ(get_bytes("200h"), 0x200u);
}

TEST(GetBytes, HFormNeedsDecimalDigitsFirst)
{
	EXPECT_EQ(get_bytes("1ah"), 1u);
	EXPECT_EQ(get_bytes("ffh"), 0u);
}

TEST(GetBytes, TextWithoutDigitsIsZero)
{
	EXPECT_EQ(get_bytes("abc"), 0u);
	EXPECT_EQ(get_bytes(""), 0u);
	EXPECT_EQ(get_bytes("k"), 0u);
}

TEST(GetBytes, LargeCountsKeepSixtyFourBits)
{
	EXPECT_EQ(get_bytes("4g"), 4ull << 30);
	/* The caller keeps 32 bits: 4 GiB is then 0, which k refuses. */
	EXPECT_EQ(static_cast<u32_t>(get_bytes("4g")), 0u);
}
