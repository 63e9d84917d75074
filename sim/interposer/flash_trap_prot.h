/*
 * The protection of a card's flash windows: read only while the chip is in
 * read mode, PROT_NONE while it is busy, so that reads then fault and get
 * the chip's status.
 */
#ifndef RUKSIM_FLASH_TRAP_PROT_H
#define RUKSIM_FLASH_TRAP_PROT_H

#include "interposer/flash_trap_tables.h"

namespace flash_trap {

int window_prot(const chip_slot &c);
// Gives the card's windows the protection the chip's state calls for; KEEP
// is the page of the access that changed the state.
void sync_prot(trap_tables &t, int ci, uintptr_t keep);
// Maps the whole window onto the card's window bytes again, after a
// single step.
void remap_window(const chip_slot &c, const window_slot &w);

}  // namespace flash_trap

#endif
