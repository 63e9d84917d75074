/*
 * Access to the calling program's memory as a driver has it: a request's
 * third argument is an address in the caller, and a bad address must give
 * EFAULT, not crash the program inside the emulator. The copies go through
 * process_vm_readv/writev on the own process, which the kernel checks.
 */
#ifndef RUKSIM_USERMEM_H
#define RUKSIM_USERMEM_H

#include <cstddef>
#include <sys/types.h>

// 0, or -EFAULT when any byte of the range is not accessible.
int copy_from_user(void *dst, unsigned long src, size_t len);
int copy_to_user(unsigned long dst, const void *src, size_t len);
// This process's id, without a system call after the first.
pid_t self_pid();

#endif
