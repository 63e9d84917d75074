/*
 * get_bytes reads the decimal digits first, so the h form only works for
 * hexadecimal numbers written with the digits 0 to 9 ("1ah" reads as 1).
 * Upper-case suffixes do not count. Multiples wrap in 64 bits.
 */
#include <stdlib.h>
#include "size_arg.h"

u64_t get_bytes(const char *str)
{
	char *end = nullptr;
	u64_t n = strtoull(str, &end, 10);
	switch (*end) {
	case 'k':
		return n << 10;
	case 'm':
		return n << 20;
	case 'g':
		return n << 30;
	case 'h':
		return strtoull(str, nullptr, 16);
	default:
		return n;
	}
}
