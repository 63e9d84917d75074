/*
 * The files of a card folder, by name, and their paths. Everything that
 * reaches a card goes through these files (card_state.h says what each
 * holds).
 */
#ifndef RUKSIM_CARD_FILES_H
#define RUKSIM_CARD_FILES_H

#include <string>

inline constexpr const char *card_state_file = "state.json";
inline constexpr const char *card_flash_file = "flash.bin";
inline constexpr const char *card_nvsram_file = "nvsram.bin";
inline constexpr const char *card_regs_file = "regs.bin";
inline constexpr const char *card_eeprom_file = "eeprom.bin";
inline constexpr const char *card_memory_file = "memory.bin";
inline constexpr const char *card_lock_file = "lock";
// What flock() on the card's node locks (node_session.cpp): programs sharing a card.
inline constexpr const char *card_node_lock_file = "node.lock";
inline constexpr const char *card_log_file = "requests.log";
inline constexpr const char *card_faults_file = "faults.json";
inline constexpr const char *card_ssd_fw_file = "ssd_fw.bin";

inline std::string card_path(const std::string &dir, const char *file)
{
	return dir + "/" + file;
}

#endif
