/*
 * Card text as the inside of a JSON string: each row a text the card may
 * hold and what the device report shows of it. The escapes are JSON's
 * (short forms where it has one), well-formed UTF-8 passes unchanged, and
 * each longest run that starts a character without finishing it becomes
 * one U+FFFD.
 */
#include <string>
#include <gtest/gtest.h>
#include "ruk_json_text.h"

using namespace ruk_internal;

namespace {

#define FFFD "\xEF\xBF\xBD"

struct json_row {
	std::string bytes;
	std::string shown;
};

const json_row g_rows[] = {
	{"RUK-FW 2.4.1", "RUK-FW 2.4.1"},
	{"", ""},
	{"a\"b", "a\\\"b"},
	{"a\\b", "a\\\\b"},
	{"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
	{"\x01\x0b\x1f", "\\u0001\\u000b\\u001f"},
	{"\x7f/", "\x7f/"},
	{"\xE2\x82\xAC" "1", "\xE2\x82\xAC" "1"},                 /* U+20AC */
	{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                 /* U+1F600 */
	{"\xC3\xA9", "\xC3\xA9"},                                 /* U+00E9 */
	{"\xFF", FFFD},
	{"\x80" "a", FFFD "a"},                                   /* a lone continuation byte */
	{"\xC0\xAF", FFFD FFFD},                                  /* overlong */
	{"\xE0\x80\x80", FFFD FFFD FFFD},                         /* overlong */
	{"\xED\xA0\x80", FFFD FFFD FFFD},                         /* a surrogate */
	{"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD},                /* past U+10FFFF */
	{"\xE2\x82" "A", FFFD "A"},                               /* cut short, then a character */
	{"\xE2\x82", FFFD},                                       /* cut short at the end */
	{"\xF0\x9F\x98" "\"", FFFD "\\\""},
	{"RUK \"2.4\"\\\n\xFF", "RUK \\\"2.4\\\"\\\\\\n" FFFD},
};

TEST(JsonText, EachRowShownAsJsonRequires)
{
	for (const json_row &r : g_rows) {
		SCOPED_TRACE(r.bytes);
		EXPECT_EQ(json_text(r.bytes.c_str(), r.bytes.size() + 1), r.shown);
	}
}

/* A field without a terminator ends at its width, even inside a character. */
TEST(JsonText, FieldEndsAtItsWidth)
{
	EXPECT_EQ(json_text("abcdef", 3), "abc");
	EXPECT_EQ(json_text("ab\xE2\x82\xAC", 4), "ab" FFFD);
	EXPECT_EQ(json_text("a\0b", 3), "a");
}

}  // namespace
