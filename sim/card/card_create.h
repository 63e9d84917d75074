/*
 * Making a card folder: the state of a healthy, ready card (or a blank one)
 * and the memory files beside it.
 */
#ifndef RUKSIM_CARD_CREATE_H
#define RUKSIM_CARD_CREATE_H

#include <string>
#include <string_view>

#include "card/card_state.h"

// The state of a healthy card fresh from the factory and in service.
void card_defaults(card_state &card);

// Creates DIR (or fills an existing empty DIR) with a card: healthy by
// default, all records zero and memories erased with `blank`. Refuses a
// non-empty folder. False with a message in err.
bool card_create(const std::string &dir, bool blank, std::string &err);
// A healthy card with serial number SN (board_serial_valid) wherever the
// card keeps it: the device information, the EEPROM, both VPD records and
// the serial-number area.
bool card_create_with_serial(const std::string &dir, std::string_view sn, std::string &err);

#endif
