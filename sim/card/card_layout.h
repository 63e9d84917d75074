/*
 * Where the emulated card keeps what its firmware reads when it starts,
 * beyond the records of include/ (firmware record, VPD): the flash areas of
 * the boot loader and the DDR configuration, and the bytes that carry the
 * EEPROM's, the DDR configuration's and the SSD firmware's versions. These
 * are the emulator's conventions; image files meant for it follow them
 * (a DDR configuration image loads at card_ddr_cfg_off and starts with its
 * version byte, for example).
 */
#ifndef RUKSIM_CARD_LAYOUT_H
#define RUKSIM_CARD_LAYOUT_H

#include "card/card_state.h"

// Flash offsets (load addresses) of the boot loader and the DDR
// configuration; each begins a sector that nothing else uses.
inline constexpr u32_t card_bootloader_off = 0x000000;
inline constexpr u32_t card_ddr_cfg_off = 0x200000;

// info.r_ddr_cfg_ver is the flash byte at card_ddr_cfg_off, as it stands.
// info.r_eeprom_ver is byte 4 of eeprom.bin, after the tag "RUKE" in
// bytes 0 to 3. info.r_ssd_fw_ver is the first 8 bytes of ssd_fw.bin,
// NUL-padded when the file is shorter; no file keeps the version.
inline constexpr u32_t card_eeprom_ver_at = 4;
inline constexpr u32_t card_ssd_ver_len = sizeof(ruk_info_t::r_ssd_fw_ver);

// Uptime of a firmware that has just started: the seconds it takes to boot.
inline constexpr u32_t card_boot_secs = 2;

#endif
