/*
 * Access to the calling program's memory as a driver has it: a request's
 * third argument is an address in the caller, and a bad address must give
 * EFAULT, not crash the program inside the emulator.
 *
 * Under the interposer the copies are plain loads and stores run under a
 * guard: the interposer's SIGSEGV and SIGBUS handler calls
 * usermem_fault_recover() first, which ends a faulting copy with -EFAULT.
 * That costs no system call per copy. Without the handler (the emulator's
 * own programs and tests link the core directly) the copies go through
 * process_vm_readv/writev on the own process, which the kernel checks.
 *
 * The handler goes in at the first copy, after whatever the program and a
 * sanitizer runtime installed at start, and passes their faults on. A
 * handler the program installs later takes the guard's place; the flash
 * window trap puts it back at every window mapped (flash_trap.h).
 */
#ifndef RUKSIM_USERMEM_H
#define RUKSIM_USERMEM_H

#include <csignal>
#include <cstddef>
#include <sys/types.h>

// 0, or -EFAULT when any byte of the range is not accessible.
int copy_from_user(void *dst, unsigned long src, size_t len);
int copy_to_user(unsigned long dst, const void *src, size_t len);
// 1 when the LEN bytes at SRC are all zero, 0 when not, -EFAULT when a
// byte the scan reaches is not accessible (it stops at the first non-zero).
int user_all_zero(unsigned long src, size_t len);

// For the interposer, at load: INSTALL puts the handler described above in
// place and returns true when it is. It is called once, at the first copy.
void usermem_guard_provider(bool (*install)());
// For that handler, first thing: a fault of a guarded copy on this thread
// ends the copy with -EFAULT and does not return; false for any other.
bool usermem_fault_recover(const siginfo_t *si);

#endif
