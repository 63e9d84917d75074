/*
 * Reads size arguments whole. The h form reads hexadecimal
 * digits only when they are all 0 to 9 ("1ah" and "ffh" were read as 1 and
 * 0 before, never as intended, so they are refused now).
 */
#include <stddef.h>
#include "common/size_arg.h"
#include "ruk_numarg.h"

struct size_suffix {
	char letter;
	unsigned shift;  /* 0: no multiple */
	bool hex;        /* the digits are hexadecimal */
};

static constexpr size_suffix g_suffixes[] = {
	{'k', 10, false}, {'m', 20, false}, {'g', 30, false}, {'h', 0, true},
	{'K', 0, false},  {'M', 0, false},  {'G', 0, false},  {'H', 0, false},
};

bool get_bytes(const char *str, u64_t max, u64_t *bytes)
{
	uint64_t n = 0;
	const char *end = num_lead(str, NUM_DEC, UINT64_MAX, &n);
	if (end == nullptr)
		return false;
	if (*end == '\0') {
		if (n > max)
			return false;
		*bytes = n;
		return true;
	}
	if (end[1] != '\0')
		return false;
	for (const size_suffix &s : g_suffixes) {
		if (s.letter != *end)
			continue;
		if (s.hex) {
			/* The decimal digits again, as hexadecimal; they fit 16 digits or fail. */
			char digits[17] = {};
			size_t len = static_cast<size_t>(end - str);
			if (len >= sizeof(digits))
				return false;
			for (size_t i = 0; i < len; i++)
				digits[i] = str[i];
			return num_whole(digits, NUM_HEX, max, bytes);
		}
		if (n > (max >> s.shift))
			return false;
		*bytes = n << s.shift;
		return true;
	}
	return false;
}
