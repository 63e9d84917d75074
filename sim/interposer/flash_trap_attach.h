/*
 * A card's chip in this process: attached at the card's first window,
 * detached at its last, its counts folded into the card's state then, at
 * exit and before a power cut ends the process.
 */
#ifndef RUKSIM_FLASH_TRAP_ATTACH_H
#define RUKSIM_FLASH_TRAP_ATTACH_H

namespace flash_trap {

// Runs on the faulting thread's own stack (see divert): the counts reach
// the state, then the power goes.
[[noreturn]] void power_cut_now();

}  // namespace flash_trap

#endif
