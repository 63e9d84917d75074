/*
 * Safe lookup in rukdiag's fixed text tables. Values come from the card, so
 * any index can arrive: one outside the table gets a placeholder instead of
 * a read past the end.
 */
#ifndef RUKDIAG_TEXT_TABLE_H
#define RUKDIAG_TEXT_TABLE_H

#include <stddef.h>
#include "tv_types.h"

/* Shown for a value that has no text of its own. */
inline constexpr const char *TEXT_UNKNOWN = "Unknown";

template <size_t N>
constexpr const char *text_at(const char *const (&table)[N], u64_t index,
			      const char *placeholder = TEXT_UNKNOWN)
{
	return index < N ? table[index] : placeholder;
}

#endif /* RUKDIAG_TEXT_TABLE_H */
