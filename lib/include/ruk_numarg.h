/*
 * Numbers an operator types on a command line: read whole or not at all.
 * The system's conversions skip blanks, take signs, stop quietly at the
 * first stray character and saturate or wrap on overflow, so "zz", "-1",
 * "12x" and a 33-bit number all turn into some value that then reaches the
 * card. These readers accept digits of the one expected base (with the
 * usual prefixes where the command documents them) and a bound, and say
 * no to anything else; the caller names the text and refuses the command.
 * Header-only and free of locale and errno, so the library and the three
 * programs share one copy.
 */
#ifndef RUK_NUMARG_H
#define RUK_NUMARG_H

#include <stdint.h>

/*
 * NUM_HEX takes an optional 0x/0X before its digits; NUM_PREFIXED reads as
 * C does: 0x hexadecimal, a leading 0 octal, otherwise decimal.
 */
enum num_base { NUM_DEC, NUM_HEX, NUM_PREFIXED };

/* Value of one digit in radix, or -1. */
static constexpr int num_digit(char c, unsigned radix)
{
	int v = -1;
	if (c >= '0' && c <= '9')
		v = c - '0';
	else if (c >= 'a' && c <= 'f')
		v = c - 'a' + 10;
	else if (c >= 'A' && c <= 'F')
		v = c - 'A' + 10;
	return v >= 0 && static_cast<unsigned>(v) < radix ? v : -1;
}

/*
 * Reads the number at the start of text: at least one digit, value at most
 * max. Returns where the digits end, or nullptr when there is no digit or
 * the number passes max (however many digits follow). A 0x with no hex
 * digit after it reads as the number 0 followed by "x...".
 */
static constexpr const char *num_lead(const char *text, num_base base, uint64_t max, uint64_t *out)
{
	unsigned radix = 10;
	const char *p = text;
	if (base != NUM_DEC && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
	    num_digit(p[2], 16) >= 0) {
		radix = 16;
		p += 2;
	} else if (base == NUM_HEX) {
		radix = 16;
	} else if (base == NUM_PREFIXED && p[0] == '0') {
		radix = 8;
	}
	if (num_digit(*p, radix) < 0)
		return nullptr;
	uint64_t v = 0;
	for (; num_digit(*p, radix) >= 0; p++) {
		uint64_t d = static_cast<uint64_t>(num_digit(*p, radix));
		if (d > max || v > (max - d) / radix)
			return nullptr;
		v = v * radix + d;
	}
	*out = v;
	return p;
}

/* The whole text is one number of the base, at most max. */
static constexpr bool num_whole(const char *text, num_base base, uint64_t max, uint64_t *out)
{
	uint64_t v = 0;
	const char *end = num_lead(text, base, max, &v);
	if (end == nullptr || *end != '\0')
		return false;
	*out = v;
	return true;
}

/* The same, into a 32-bit field. */
static constexpr bool num_whole32(const char *text, num_base base, uint32_t max, uint32_t *out)
{
	uint64_t v = 0;
	if (!num_whole(text, base, max, &v))
		return false;
	*out = static_cast<uint32_t>(v);
	return true;
}

#endif /* RUK_NUMARG_H */
