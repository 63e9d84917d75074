/*
 * Fields as text: the `record.field=value` lines of `ruksim show` and the
 * assignments of `ruksim set`, for single fields and for the whole state.
 * Numbers are decimal on output and decimal or 0x-hex on input; character
 * fields are escaped text (base/value_text.h).
 */
#ifndef RUKSIM_FIELD_TEXT_H
#define RUKSIM_FIELD_TEXT_H

#include <span>
#include <string>
#include <string_view>

#include "card/fields.h"

// A field's value as `show` prints it: decimal numbers, escaped text.
std::string field_text(const field_desc &f, const void *rec, u32_t index);
// Parses VALUE for a field (decimal or 0x-hex numbers, range-checked;
// escaped text that must fit) and stores it. False with a message otherwise.
bool field_parse(const field_desc &f, void *rec, u32_t index, std::string_view value,
		 std::string &err);

// Prints `record.field=value` lines for the whole state, or for the names
// given (record, record.field, record.field[i], list, list[i],
// list[i].field, list.count). False with a message for an unknown name.
bool show_state(const card_state &card, std::span<const std::string> names, std::string &out,
		std::string &err);
// Applies one NAME=VALUE assignment (names as above, list.count resizes).
bool assign_state(card_state &card, std::string_view assignment, std::string &err);

#endif
