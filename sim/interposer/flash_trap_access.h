/*
 * The trap's faults. Its signal handlers take SIGSEGV for accesses to a
 * window (and the guarded copies of request records, usermem.h), SIGTRAP
 * for the end of a single step, SIGBUS for the copies only; what is not the
 * trap's goes to the handler that was there before, or gets the default
 * action. An access to a window is carried out for the program: a store is
 * a bus cycle for the card's chip, a load while the chip is busy reads its
 * status. Known instruction forms are decoded (flash_insn.h) and done in
 * the handler; others are single-stepped over a private copy of the page.
 * The handlers and the accesses call each other, so they live together.
 */
#ifndef RUKSIM_FLASH_TRAP_ACCESS_H
#define RUKSIM_FLASH_TRAP_ACCESS_H

#include "interposer/flash_trap_tables.h"

namespace flash_trap {

// A fault in a window: true when it was handled.
bool window_fault(siginfo_t *si, ucontext_t *uc);
// The trap after a single step: true when it was ours.
bool step_done(siginfo_t *si, ucontext_t *uc);


void on_segv(int sig, siginfo_t *si, void *ctx);
void on_trap(int sig, siginfo_t *si, void *ctx);

// True when FN is SIG's handler now.
bool install(int sig, void (*fn)(int, siginfo_t *, void *), struct sigaction &prev);

// Makes the interrupted thread continue in FN, as if called, below its red
// zone. Work too big for the signal stack runs there.
void divert(ucontext_t *uc, void (*fn)());

}  // namespace flash_trap

#endif
