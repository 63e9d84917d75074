/*
 * Card text inside the device report's JSON strings. The bytes are whatever
 * the firmware or the flash left, so each is taken for what JSON allows: a
 * quote, a backslash and the control characters are escaped (the short
 * forms where JSON has one, else \u00xx); well-formed UTF-8 passes as it
 * is; a byte that does not belong to a character becomes U+FFFD, one for
 * each longest run that begins a character but does not finish it. That is
 * the rule of the exporter's JSON library, so both show the same text.
 */
#include <string.h>
#include <string>
#include "tv_types.h"
#include "ruk_json_text.h"

using namespace ruk_internal;

/* Length of the character whose first byte is lead: 1 to 4, 0 when none begins so. */
static size_t utf8_length(u8_t lead)
{
	if (lead < 0x80)
		return 1;
	if (lead >= 0xC2 && lead <= 0xDF)
		return 2;
	if (lead >= 0xE0 && lead <= 0xEF)
		return 3;
	if (lead >= 0xF0 && lead <= 0xF4)
		return 4;
	return 0;
}

/*
 * Whether b may follow lead as its character's second byte: the limits
 * that keep out overlong forms, surrogates and code points past U+10FFFF.
 */
static bool second_ok(u8_t lead, u8_t b)
{
	switch (lead) {
	case 0xE0: return b >= 0xA0 && b <= 0xBF;
	case 0xED: return b >= 0x80 && b <= 0x9F;
	case 0xF0: return b >= 0x90 && b <= 0xBF;
	case 0xF4: return b >= 0x80 && b <= 0x8F;
	default: return b >= 0x80 && b <= 0xBF;
	}
}

/* Bytes of a well-formed character at s (n bytes left), or 0 when it is not one. */
static size_t utf8_char(const u8_t *s, size_t n, size_t *valid_prefix)
{
	size_t len = utf8_length(s[0]);
	*valid_prefix = 1;
	if (len == 0)
		return 0;
	for (size_t i = 1; i < len; i++) {
		bool ok = i < n && (i == 1 ? second_ok(s[0], s[i]) : (s[i] & 0xC0) == 0x80);
		if (!ok)
			return 0;
		*valid_prefix = i + 1;
	}
	return len;
}

std::string ruk_internal::json_text(const char *bytes, size_t max_len)
{
	static constexpr char hex[] = "0123456789abcdef";
	const u8_t *s = reinterpret_cast<const u8_t *>(bytes);
	size_t n = strnlen(bytes, max_len);
	std::string out;
	out.reserve(n);
	for (size_t i = 0; i < n;) {
		u8_t c = s[i];
		size_t prefix = 0;
		size_t len = c < 0x80 ? 1 : utf8_char(s + i, n - i, &prefix);
		if (len == 0) {
			out += "\xEF\xBF\xBD";  /* U+FFFD */
			i += prefix;
			continue;
		}
		if (len > 1) {
			out.append(bytes + i, len);
		} else if (c == '"' || c == '\\') {
			out += '\\';
			out += static_cast<char>(c);
		} else if (c < 0x20) {
			static constexpr char short_form[] = "btn\0fr";  /* 0x08 to 0x0D */
			if (c >= 0x08 && c <= 0x0D && short_form[c - 0x08] != '\0') {
				out += '\\';
				out += short_form[c - 0x08];
			} else {
				out += "\\u00";
				out += hex[c >> 4];
				out += hex[c & 0xF];
			}
		} else {
			out += static_cast<char>(c);
		}
		i += len;
	}
	return out;
}
