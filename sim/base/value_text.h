/*
 * Numbers and text in the forms the command line, the state file and the
 * request log share: numbers in decimal or 0x-hex, and character data as
 * text with bytes outside printable ASCII, and the backslash, as \xHH, so
 * odd bytes (0xFF filler in a serial number) can be shown and set alike.
 */
#ifndef RUKSIM_VALUE_TEXT_H
#define RUKSIM_VALUE_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "tv_types.h"

// Trailing NULs are dropped; unescape_text is the reverse (false for a
// malformed escape).
std::string escape_text(const u8_t *bytes, size_t len);
bool unescape_text(std::string_view text, std::string &out);

// Decimal or 0x-hex; false for anything else or a value out of range.
bool parse_u64(std::string_view text, u64_t &value);
bool parse_i64(std::string_view text, int64_t &value);

#endif
