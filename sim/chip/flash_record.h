/*
 * The card's flash record (sim_flash in card_state.h) outside the chip:
 * folding what one process counted back into the saved state, the named
 * fault kinds that `ruksim flash DIR fault` arms, and the counter text of
 * `ruksim flash DIR stats`.
 */
#ifndef RUKSIM_FLASH_RECORD_H
#define RUKSIM_FLASH_RECORD_H

#include <span>
#include <string>
#include <string_view>

#include "card/card_state.h"

// A process loads the record as BASE, works on its copy MINE and folds it
// into STORED, the record saved now: counters add what the process counted,
// count-downs take the process's value unless someone re-armed them
// meanwhile, settings stay as stored.
void flash_record_merge(sim_flash &stored, const sim_flash &base, const sim_flash &mine);

struct flash_fault_kind {
	const char *name;
	const char *args;  // usage of the arguments
	const char *doc;
	// Arms the fault in REC; false with a message in err.
	bool (*arm)(sim_flash &rec, std::span<char *const> args, std::string &err);
	// What is armed, for the stats text.
	std::string (*armed)(const sim_flash &rec);
	u32_t sim_flash::*taken;  // how often the fault fired
};

std::span<const flash_fault_kind> flash_fault_kinds();
const flash_fault_kind *find_flash_fault(std::string_view name);
// Disarms every fault; the counters stay.
void flash_faults_clear(sim_flash &rec);

// The chip's timing model: how long a byte program and a sector erase take.
// A profile is a named pair; settings are PROFILE or KEY=N words
// (program_us=N, erase_ms=N), the later words over the earlier ones.
struct flash_timing_profile {
	const char *name;
	u32_t program_us;
	u32_t erase_ms;
	const char *doc;
};
std::span<const flash_timing_profile> flash_timing_profiles();
// Applies the words to REC's timing; false with a message in err, REC
// unchanged.
bool flash_timing_set(sim_flash &rec, std::span<const std::string> words, std::string &err);
// The same from one text of words separated by blanks or commas, as the
// variable that gives new cards their timing holds it (flash_timing_env).
bool flash_timing_parse(sim_flash &rec, std::string_view text, std::string &err);
inline constexpr const char *flash_timing_env = "RUKSIM_FLASH_TIMING";
// "program 9 us, erase 700 ms (typical)" or "off".
std::string flash_timing_text(const sim_flash &rec);

// Counters, timing and faults, one per line.
std::string flash_stats_text(const sim_flash &rec);

#endif
