/*
 * One card's reading as `ruk` shows it: the exporter's card entry (node,
 * serial, up, busy, values or error; schemas/ruk-card.schema.json) plus
 * the times of the card's clock placed on the host's.
 */
#ifndef RUK_RUK_CARD_ENTRY_H
#define RUK_RUK_CARD_ENTRY_H

#include <chrono>
#include <string>

#include "card_sample.h"
#include "ruk.h"
#include "ruklib.h"

/*
 * Reads a card, waiting for its lock as long as the other tools do; a card
 * that has not answered by then (and a little after) is not up.
 */
card_sample read_one_card(const std::string &node);
/* The status a card that could not be read gives (ST_OK when it was read). */
int reading_status(const card_sample &s);
/* The card's entry of a document; now is the host time of the reading. */
ordered_json card_entry_json(const card_sample &s, int64_t now);
/* A state's name ("charged") by its JSON key ("supercapState"); "" when absent. */
std::string state_name_of(const card_sample &s, std::string_view key);

#endif /* RUK_RUK_CARD_ENTRY_H */
