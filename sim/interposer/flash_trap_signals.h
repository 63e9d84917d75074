/*
 * The trap's signal handlers: SIGSEGV for accesses to a window (and the
 * guarded copies of request records, usermem.h), SIGTRAP for the end of a
 * single step, SIGBUS for the copies only. What is not the trap's goes to
 * the handler that was there before, or gets the default action.
 */
#ifndef RUKSIM_FLASH_TRAP_SIGNALS_H
#define RUKSIM_FLASH_TRAP_SIGNALS_H

#include "interposer/flash_trap_tables.h"

namespace flash_trap {

void on_segv(int sig, siginfo_t *si, void *ctx);
void on_trap(int sig, siginfo_t *si, void *ctx);

// True when FN is SIG's handler now.
bool install(int sig, void (*fn)(int, siginfo_t *, void *), struct sigaction &prev);

// Makes the interrupted thread continue in FN, as if called, below its red
// zone. Work too big for the signal stack runs there.
void divert(ucontext_t *uc, void (*fn)());

}  // namespace flash_trap

#endif
