/*
 * A card's values as JSON, the one form the exporter's document and `ruk`
 * share (schemas/ruk-card.schema.json, its $defs/values): the keys of
 * card_values.cpp with the unit in their names, a whole number written as
 * one, states by their names (and codes), flags as true or false.
 */
#ifndef RUK_CARD_REPORT_CARD_JSON_H
#define RUK_CARD_REPORT_CARD_JSON_H

#include <nlohmann/json.hpp>

#include "card_sample.h"

/* A number; whole numbers as integers. */
nlohmann::ordered_json json_number(double v);
/* The values of a card that is up. */
nlohmann::ordered_json card_values_json(const card_sample &s);

#endif /* RUK_CARD_REPORT_CARD_JSON_H */
