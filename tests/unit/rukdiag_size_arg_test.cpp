/*
 * The size arguments of rukdiag and iospeed: plain numbers, lower-case binary suffixes, the
 * hexadecimal h form, the upper-case letters that count for nothing, and
 * the text that is refused.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include "common/size_arg.h"

struct size_row {
	const char *text;
	u64_t bytes;
};

static constexpr size_row g_sizes[] = {
	{"4096", 4096},
	{"4k", 4096},
	{"3m", 3u << 20},
	{"2g", 2ull << 30},
	{"10h", 16},
	{"200h", 0x200},
	/* Upper-case letters count for nothing. */
	{"4K", 4},
	{"1M", 1},
	{"1G", 1},
	{"1H", 1},
	{"0", 0},
};

TEST(GetBytes, AcceptedForms)
{
	for (const size_row &r : g_sizes) {
		u64_t n = 12345;
		EXPECT_TRUE(get_bytes(r.text, UINT64_MAX, &n)) << r.text;
		EXPECT_EQ(n, r.bytes) << r.text;
	}
}

static constexpr const char *g_refused[] = {
	"", "abc", "k", "h", "4kb", "4 k", " 4k", "+4k", "-4k", "4x", "1ah", "ffh", "0x10",
	"4k4", "18446744073709551616", "17179869184g",
};

TEST(GetBytes, RefusedFormsLeaveTheResultAlone)
{
	for (const char *text : g_refused) {
		u64_t n = 12345;
		EXPECT_FALSE(get_bytes(text, UINT64_MAX, &n)) << text;
		EXPECT_EQ(n, 12345u) << text;
	}
}

/* The bound is the field's: k's request size is 32 bits. */
TEST(GetBytes, SizesPastTheBoundAreRefused)
{
	u64_t n = 0;
	EXPECT_TRUE(get_bytes("4194303k", UINT32_MAX, &n));
	EXPECT_EQ(n, 4194303ull << 10);
	EXPECT_FALSE(get_bytes("4g", UINT32_MAX, &n));
	EXPECT_FALSE(get_bytes("4194304k", UINT32_MAX, &n));
	EXPECT_TRUE(get_bytes("4294967295", UINT32_MAX, &n));
	EXPECT_FALSE(get_bytes("4294967296", UINT32_MAX, &n));
	EXPECT_FALSE(get_bytes("ffffffffh", UINT32_MAX, &n));  /* f is no decimal digit */
	EXPECT_TRUE(get_bytes("99999999h", UINT32_MAX, &n));
	EXPECT_EQ(n, 0x99999999u);
	EXPECT_FALSE(get_bytes("100000000h", UINT32_MAX, &n));
}
