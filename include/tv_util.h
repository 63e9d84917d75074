/*
 * Small helpers shared with the firmware build: the processor's cycle
 * counter, used to time benchmark runs.
 */
#ifndef TV_UTIL_H
#define TV_UTIL_H

#include "tv_types.h"

/* The x86 time-stamp counter, high and low halves joined. */
static inline u64_t tv_read_tsc(void)
{
	u32_t lo, hi;
	__asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi));
	return ((u64_t)hi << 32) | lo;
}

#endif /* TV_UTIL_H */
