/*
 * The card's DRAM is memory.bin, a sparse file of the DRAM's size. Data
 * moves in bounded chunks through a bounce buffer; all-zero chunks are
 * written as holes, so a benchmark writing zeros keeps the file sparse.
 */
#ifndef RUKSIM_DRAM_DATA_H
#define RUKSIM_DRAM_DATA_H

#include <cstddef>
#include <sys/types.h>
#include <vector>

#include "tv_types.h"

// The largest chunk moved at once.
inline constexpr size_t dram_chunk = 1u << 20;

// Writes N bytes at OFF of memory.bin (FD); all zeros as a hole.
bool dram_store(int fd, const u8_t *p, size_t n, off_t off);
// Moves LEN bytes between the caller's memory at USER and memory.bin at
// OFF through BUF: 0, or a negated errno (EFAULT for a bad caller address).
int dram_transfer(int fd, bool to_card, unsigned long user, u64_t len, u64_t off,
		  std::vector<u8_t> &buf);

#endif
