/*
 * The parallel flash of a new card (flash.bin): erased, or what a healthy
 * card in service holds.
 */
#ifndef RUKSIM_CARD_FLASH_H
#define RUKSIM_CARD_FLASH_H

#include <string>
#include <string_view>

#include "card/board_data.h"

// card_flash_size bytes: all 0xFF with `blank`; otherwise erased but for a
// boot loader, a DDR configuration, two firmware images in slots 0 and 1, a
// firmware record (both copies) naming them, and the board data of
// board_data.h for serial number SN.
std::string card_flash_image(bool blank, std::string_view sn = board_default_sn);

#endif
