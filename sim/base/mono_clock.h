/*
 * The host's monotonic clock in nanoseconds: the same in every process on
 * the host, and safe in a signal handler (the flash window trap reads it).
 */
#ifndef RUKSIM_MONO_CLOCK_H
#define RUKSIM_MONO_CLOCK_H

#include <time.h>

#include "tv_types.h"

inline u64_t monotonic_ns()
{
	struct timespec ts;
	::clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<u64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<u64_t>(ts.tv_nsec);
}

#endif
