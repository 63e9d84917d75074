/*
 * An access to a flash window, carried out for the program: a store is a
 * bus cycle for the card's chip, a load while the chip is busy reads its
 * status. Known instruction forms are decoded (flash_insn.h) and done in
 * the handler; others are single-stepped over a private copy of the page.
 */
#ifndef RUKSIM_FLASH_TRAP_ACCESS_H
#define RUKSIM_FLASH_TRAP_ACCESS_H

#include "interposer/flash_trap_tables.h"

namespace flash_trap {

// A fault in a window: true when it was handled.
bool window_fault(siginfo_t *si, ucontext_t *uc);
// The trap after a single step: true when it was ours.
bool step_done(siginfo_t *si, ucontext_t *uc);

}  // namespace flash_trap

#endif
