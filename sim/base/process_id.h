/*
 * This process's id without a system call after the first: per-process
 * caches compare it with the id they were made in, to tell a forked child
 * (which must not use its parent's descriptors and locks) from their owner.
 */
#ifndef RUKSIM_PROCESS_ID_H
#define RUKSIM_PROCESS_ID_H

#include <sys/types.h>

pid_t process_id();

#endif
