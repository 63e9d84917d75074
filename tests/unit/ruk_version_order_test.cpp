/*
 * The version order behind a plan's `older` mark (a downgrade): numbers
 * for the types whose versions are numbers, dotted numbers after the same
 * words for the others; versions that do not order are never older. The
 * texts come as the plan holds them: FW_VER_LEN bytes, not always ended
 * by a NUL.
 */
#include <stddef.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "fw_header.h"
#include "ruk_component.h"
#include "ruklib.h"

using ruk_internal::version_older;

namespace {

struct order_case {
	const char *name;
	u32_t type;
	const char *ver;   /* the package's */
	const char *card;  /* the card's */
	bool older;
};

constexpr order_case ORDER_CASES[] = {
	/* Numbers compare as numbers, not as text. */
	{"number below", FTYPE_EEPROM, "3", "4", true},
	{"number above", FTYPE_EEPROM, "4", "3", false},
	{"same number", FTYPE_DDR_CONFIG, "8", "8", false},
	{"9 before 10", FTYPE_DDR_CONFIG, "9", "10", true},
	{"10 after 9", FTYPE_DDR_CONFIG, "10", "9", false},
	{"leading zeros", FTYPE_EEPROM, "007", "8", true},
	{"no number in the package's", FTYPE_EEPROM, "x", "4", false},
	{"no number in the card's", FTYPE_EEPROM, "3", "x", false},
	/* Dotted texts with the same words before their first digit. */
	{"firmware one step older", FTYPE_FIRMWARE, "RUK-FW 2.4.1", "RUK-FW 2.5.0", true},
	{"firmware newer", FTYPE_FIRMWARE, "RUK-FW 2.5.0", "RUK-FW 2.4.1", false},
	{"firmware the same", FTYPE_FIRMWARE, "RUK-FW 2.5.0", "RUK-FW 2.5.0", false},
	{"2.9 before 2.10", FTYPE_FIRMWARE, "RUK-FW 2.9.0", "RUK-FW 2.10.0", true},
	{"2.10 after 2.9", FTYPE_FIRMWARE, "RUK-FW 2.10.0", "RUK-FW 2.9.0", false},
	{"boot loader older", FTYPE_BOOTLOADER, "RUK-BOOT 1.6.2", "RUK-BOOT 1.7.0", true},
	{"no words before the number", FTYPE_SSD_FW, "3.1.0", "3.2.0", true},
	{"SSD firmware, a blank after", FTYPE_SSD_FW, "SF3.1.0 ", "SF3.2.0", true},
	/* Shorter and longer: a version that stops where the other goes on is older. */
	{"fewer parts, equal so far", FTYPE_FIRMWARE, "RUK-FW 2.4", "RUK-FW 2.4.1", true},
	{"more parts, equal so far", FTYPE_FIRMWARE, "RUK-FW 2.4.1", "RUK-FW 2.4", false},
	{"fewer parts, larger", FTYPE_FIRMWARE, "RUK-FW 2.5", "RUK-FW 2.4.9", false},
	{"more parts, smaller", FTYPE_FIRMWARE, "RUK-FW 2.4.9", "RUK-FW 2.5", true},
	/* Other words before the number: no order. */
	{"other prefix", FTYPE_FIRMWARE, "ABC-FW 1.0", "RUK-FW 2.0", false},
	{"other prefix, reversed", FTYPE_FIRMWARE, "RUK-FW 3.0", "ABC-FW 2.0", false},
	{"prefix of another length", FTYPE_FIRMWARE, "RUK-FW2.0", "RUK-FW 3.0", false},
	{"no number at all", FTYPE_FIRMWARE, "RUK-FW", "RUK-FW 2.0", false},
	/* Empty versions: no order. */
	{"empty card version", FTYPE_FIRMWARE, "RUK-FW 2.4.1", "", false},
	{"empty package version", FTYPE_FIRMWARE, "", "RUK-FW 2.4.1", false},
	{"empty number", FTYPE_EEPROM, "", "4", false},
	/* A type no card takes. */
	{"unknown type", FTYPE_MAX, "1", "2", false},
};

/* A version in the plan's room: FW_VER_LEN bytes then a NUL, as ruk_plan_image_t has it. */
struct room {
	char text[FW_VER_LEN + 1];
	explicit room(const char *v)
	{
		memset(text, 0, sizeof(text));
		strncpy(text, v, FW_VER_LEN);
	}
};

}  // namespace

TEST(VersionOrder, Table)
{
	for (const order_case &c : ORDER_CASES) {
		SCOPED_TRACE(c.name);
		room ver(c.ver), card(c.card);
		EXPECT_EQ(version_older(c.type, ver.text, card.text), c.older)
			<< "'" << c.ver << "' against the card's '" << c.card << "'";
	}
}

/*
 * Texts that fill all FW_VER_LEN bytes with no NUL: the order is that of
 * the FW_VER_LEN bytes alone. What follows them (here digits that would
 * turn the last number into a larger one) is not read.
 */
TEST(VersionOrder, TextsWithoutANulWithinTheirLength)
{
	struct unterminated {
		char text[FW_VER_LEN];
		char after[4];
	};
	static_assert(offsetof(unterminated, after) == FW_VER_LEN, "the next bytes follow at once");
	struct edge_case {
		const char *name;
		u32_t type;
		char fill;     /* the bytes before the last one */
		char last;     /* the last byte within FW_VER_LEN */
		const char *card;
		bool older;
	};
	constexpr edge_case CASES[] = {
		/* "AAA...1" then "99": within its length the version is 1, older than 2. */
		{"dotted text", FTYPE_FIRMWARE, 'A', '1', nullptr, true},
		/* "000...3" then "99": the number 3, older than 4. */
		{"number", FTYPE_EEPROM, '0', '3', "4", true},
	};
	for (const edge_case &c : CASES) {
		SCOPED_TRACE(c.name);
		unterminated ver;
		memset(ver.text, c.fill, sizeof(ver.text));
		ver.text[FW_VER_LEN - 1] = c.last;
		memcpy(ver.after, "99\0", sizeof(ver.after));
		std::string card = c.card ? c.card : std::string(FW_VER_LEN - 1, c.fill) + "2";
		room card_room(card.c_str());
		EXPECT_EQ(version_older(c.type, ver.text, card_room.text), c.older);
		/*
		 * Both sides unterminated, equal within the length: not older,
		 * though the package's bytes after it would make it smaller.
		 */
		unterminated lower = ver, same = ver;
		memcpy(lower.after, "00\0", sizeof(lower.after));
		EXPECT_FALSE(version_older(c.type, lower.text, same.text));
	}
}
