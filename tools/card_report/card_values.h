/*
 * The exported values of a card, named once for both output forms: the
 * metric name (fixed: alert rules are written against it), its help text,
 * the key in the JSON form, and how the value comes out of a card_sample.
 * A getter that gives nothing leaves the value out for that card.
 */
#ifndef RUK_CARD_REPORT_CARD_VALUES_H
#define RUK_CARD_REPORT_CARD_VALUES_H

#include <cstdint>
#include <optional>
#include <span>

#include "card_sample.h"

/*
 * A number; a counter only goes up while the card runs, a flag is 0 or 1
 * (false or true in the JSON form).
 */
enum class value_kind { gauge, counter, flag };

struct value_row {
	const char *metric;
	const char *key;
	const char *help;
	value_kind kind;
	std::optional<double> (*get)(const card_sample &);
};

/* One name of a coded state; codes no row names are "unknown". */
struct state_name {
	uint32_t code;
	const char *name;
};

/*
 * A coded state: one 0/1 series per name (unknown included) labelled with
 * label, and the raw code under code_metric when there is one.
 */
struct state_row {
	const char *metric;
	const char *label;
	const char *help;
	const char *code_metric;  /* or nullptr */
	const char *code_help;
	const char *key;          /* JSON: the state's name */
	const char *code_key;     /* JSON: the code, or nullptr */
	std::span<const state_name> names;
	std::optional<uint32_t> (*get)(const card_sample &);
};

/* A bit of the status flag word. */
struct flag_row {
	uint32_t bit;
	const char *name;  /* the flag label */
	const char *key;   /* JSON */
};

constexpr const char *UNKNOWN_STATE = "unknown";

std::span<const value_row> value_rows();
std::span<const state_row> state_rows();
std::span<const flag_row> flag_rows();
/* The name of code in row's table, or UNKNOWN_STATE. */
const char *state_text(const state_row &row, uint32_t code);

#endif /* RUK_CARD_REPORT_CARD_VALUES_H */
