/*
 * The card's DRAM is memory.bin, a sparse file of the DRAM's size. Host
 * transfers move straight between the caller's buffers and the file with
 * preadv/pwritev, so the kernel checks the caller's addresses. Data the
 * host writes is scanned first, in pieces of at most dram_chunk bytes of a
 * buffer: all-zero pieces are punched as holes, so a benchmark writing
 * zeros keeps the file sparse.
 */
#ifndef RUKSIM_DRAM_DATA_H
#define RUKSIM_DRAM_DATA_H

#include <cstddef>
#include <sys/types.h>
#include <sys/uio.h>

#include "tv_types.h"

// The largest piece judged zero or not at once, and fw_io_test's chunk.
inline constexpr size_t dram_chunk = 1u << 20;

// Writes N bytes at OFF of memory.bin (FD); all zeros as a hole.
bool dram_store(int fd, const u8_t *p, size_t n, off_t off);
// Moves LEN bytes between the caller's buffers VECS[0..COUNT), taken in
// order and each up to its length, and memory.bin (FD) at OFF: 0, or a
// negated errno (EFAULT for a bad caller address, EIO for the file). What
// lies before a failure has moved.
int dram_transfer(int fd, bool to_card, const iovec *vecs, size_t count, u64_t len, u64_t off);

#endif
