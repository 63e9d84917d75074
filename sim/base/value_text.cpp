/*
 * Numbers and escaped text as the command line and the state file write
 * them (see value_text.h).
 */
#include "base/value_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

// Only the run of NULs at the end goes, so padding does not show; one between other bytes becomes
// \x00. A backslash is written as \x5c, so unescape_text cannot mistake it for an escape.
std::string escape_text(const u8_t *bytes, size_t len)
{
	while (len > 0 && bytes[len - 1] == 0)
		len--;
	std::string out;
	for (size_t i = 0; i < len; i++) {
		u8_t c = bytes[i];
		if (c >= 0x20 && c < 0x7F && c != '\\') {
			out += static_cast<char>(c);
		} else {
			char buf[8];
			std::snprintf(buf, sizeof buf, "\\x%02x", c);
			out += buf;
		}
	}
	return out;
}

static int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

bool unescape_text(std::string_view text, std::string &out)
{
	out.clear();
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] != '\\') {
			out += text[i];
			continue;
		}
		if (i + 1 < text.size() && text[i + 1] == '\\') {
			out += '\\';
			i++;
			continue;
		}
		// The size test comes first, so a cut-off escape such as \x4 fails without a read past the
		// end.
		if (i + 3 < text.size() && text[i + 1] == 'x' && hex_digit(text[i + 2]) >= 0 &&
		    hex_digit(text[i + 3]) >= 0) {
			out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
			i += 3;
			continue;
		}
		return false;
	}
	return true;
}

// A bare 0x stays in base 10 and fails at the x. VALUE can change even on failure: 12z leaves 12
// in it.
bool parse_u64(std::string_view text, u64_t &value)
{
	int base = 10;
	if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
		text.remove_prefix(2);
		base = 16;
	}
	if (text.empty())
		return false;
	auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
	return ec == std::errc() && end == text.data() + text.size();
}

bool parse_i64(std::string_view text, int64_t &value)
{
	bool negative = !text.empty() && text[0] == '-';
	if (negative)
		text.remove_prefix(1);
	u64_t magnitude;
	if (!parse_u64(text, magnitude))
		return false;
	if (negative) {
		if (magnitude > u64_t{1} << 63)
			return false;
		// Unsigned negation also covers a magnitude of 2^63, which int64_t cannot hold as a
		// positive number.
		value = static_cast<int64_t>(0 - magnitude);
	} else {
		if (magnitude > static_cast<u64_t>(INT64_MAX))
			return false;
		value = static_cast<int64_t>(magnitude);
	}
	return true;
}
