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

// Counters and faults, one per line.
std::string flash_stats_text(const sim_flash &rec);

#endif
