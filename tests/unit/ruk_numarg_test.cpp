/*
 * The whole-number readers the tools use for operator numbers: each row is
 * a text, a base and a bound, and either the value read or a refusal.
 */
#include <gtest/gtest.h>
#include <stdint.h>
#include "ruk_numarg.h"

struct num_row {
	const char *text;
	num_base base;
	uint64_t max;
	bool ok;
	uint64_t value;  /* when ok */
};

static constexpr uint64_t U32 = UINT32_MAX;
static constexpr uint64_t U64 = UINT64_MAX;

static constexpr num_row g_rows[] = {
	/* Decimal: digits only. */
	{"0", NUM_DEC, U32, true, 0},
	{"5", NUM_DEC, U32, true, 5},
	{"007", NUM_DEC, U32, true, 7},
	{"4294967295", NUM_DEC, U32, true, 4294967295u},
	{"4294967296", NUM_DEC, U32, false, 0},
	{"4294970296", NUM_DEC, U32, false, 0},  /* 2^32 + 3000: no wrap to 3000 */
	{"18446744073709551615", NUM_DEC, U64, true, U64},
	{"18446744073709551616", NUM_DEC, U64, false, 0},
	{"99999999999999999999999", NUM_DEC, U64, false, 0},
	{"", NUM_DEC, U32, false, 0},
	{"abc", NUM_DEC, U32, false, 0},
	{"12x", NUM_DEC, U32, false, 0},
	{"1.5", NUM_DEC, U32, false, 0},
	{"-1", NUM_DEC, U32, false, 0},
	{"+1", NUM_DEC, U32, false, 0},
	{" 1", NUM_DEC, U32, false, 0},
	{"1 ", NUM_DEC, U32, false, 0},
	{"0x10", NUM_DEC, U32, false, 0},
	{"1a", NUM_DEC, U32, false, 0},
	/* Bounds below the width. */
	{"3", NUM_DEC, 3, true, 3},
	{"4", NUM_DEC, 3, false, 0},
	{"0", NUM_DEC, 0, true, 0},
	{"7", NUM_DEC, 0, false, 0},
	{"5500", NUM_DEC, 5500, true, 5500},
	{"5501", NUM_DEC, 5500, false, 0},
	/* Hexadecimal: either case, optional 0x. */
	{"1a0", NUM_HEX, U32, true, 0x1a0},
	{"0x1A0", NUM_HEX, U32, true, 0x1a0},
	{"0X1a0", NUM_HEX, U32, true, 0x1a0},
	{"DEADbeef", NUM_HEX, U32, true, 0xdeadbeef},
	{"ffffffff", NUM_HEX, U32, true, 0xffffffff},
	{"100000000", NUM_HEX, U32, false, 0},
	{"ffffffffffffffff", NUM_HEX, U64, true, U64},
	{"0x123456789ABCDEF01", NUM_HEX, U64, false, 0},
	{"zz", NUM_HEX, U32, false, 0},
	{"1a0xyz", NUM_HEX, U32, false, 0},
	{"0x", NUM_HEX, U32, false, 0},
	{"0xg", NUM_HEX, U32, false, 0},
	{"", NUM_HEX, U32, false, 0},
	{"-1", NUM_HEX, U32, false, 0},
	{"0x-1", NUM_HEX, U32, false, 0},
	/* Prefixed: C's rules. */
	{"4500", NUM_PREFIXED, U64, true, 4500},
	{"0x1194", NUM_PREFIXED, U64, true, 4500},
	{"010", NUM_PREFIXED, U64, true, 8},
	{"0", NUM_PREFIXED, U64, true, 0},
	{"08", NUM_PREFIXED, U64, false, 0},
	{"0x", NUM_PREFIXED, U64, false, 0},
	{"zz", NUM_PREFIXED, U64, false, 0},
	{"80F", NUM_PREFIXED, U64, false, 0},
	{"4294971796", NUM_PREFIXED, U64, true, 4294971796u},
};

TEST(NumWhole, Table)
{
	for (const num_row &r : g_rows) {
		uint64_t v = 0xABCD;
		EXPECT_EQ(num_whole(r.text, r.base, r.max, &v), r.ok)
			<< '"' << r.text << "\" base " << r.base << " max " << r.max;
		EXPECT_EQ(v, r.ok ? r.value : 0xABCDu) << '"' << r.text << '"';
	}
}

/* The narrow form gives the same answers for bounds within 32 bits. */
TEST(NumWhole, ThirtyTwoBitFormAgrees)
{
	for (const num_row &r : g_rows) {
		if (r.max > U32)
			continue;
		uint32_t v = 0xABCD;
		EXPECT_EQ(num_whole32(r.text, r.base, static_cast<uint32_t>(r.max), &v), r.ok)
			<< r.text;
		EXPECT_EQ(v, r.ok ? r.value : 0xABCDu) << r.text;
	}
}

/* num_lead stops after the digits, for forms like addr=value and 2w. */
struct lead_row {
	const char *text;
	num_base base;
	uint64_t value;
	const char *rest;  /* nullptr: refused */
};

static constexpr lead_row g_leads[] = {
	{"1a0=ff", NUM_HEX, 0x1a0, "=ff"},
	{"0x1a0=", NUM_HEX, 0x1a0, "="},
	{"2w", NUM_DEC, 2, "w"},
	{"12hours", NUM_DEC, 12, "hours"},
	{"3.2", NUM_DEC, 3, ".2"},
	{"0xq", NUM_HEX, 0, "xq"},
	{"=5", NUM_HEX, 0, nullptr},
	{"w", NUM_DEC, 0, nullptr},
	{"99999999999999999999w", NUM_DEC, 0, nullptr},
};

TEST(NumLead, StopsAfterTheDigits)
{
	for (const lead_row &r : g_leads) {
		uint64_t v = 0;
		const char *end = num_lead(r.text, r.base, UINT64_MAX, &v);
		if (r.rest == nullptr) {
			EXPECT_EQ(end, nullptr) << r.text;
			continue;
		}
		ASSERT_NE(end, nullptr) << r.text;
		EXPECT_STREQ(end, r.rest) << r.text;
		EXPECT_EQ(v, r.value) << r.text;
	}
}

/* Usable in constant expressions, so tables can be checked at build time. */
static_assert([] {
	uint64_t v = 0;
	return num_whole("ff", NUM_HEX, 255, &v) && v == 255 && !num_whole("100", NUM_HEX, 255, &v);
}());
