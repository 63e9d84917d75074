/*
 * The flash windows of the interposer and the chip behind them. A flash
 * window is mapped read only onto the card's window bytes (flash_bus.h),
 * so reads in read mode cost nothing; a store into it faults, and a SIGSEGV
 * handler hands the byte to the card's chip (flash_chip.h) as a bus write
 * cycle at the sector the card has selected, and steps over the store.
 * While the chip is busy after a cycle of this process, this process's
 * windows are PROT_NONE, so reads fault too and get the chip's status.
 * A fault inside a guarded copy of a request record (usermem.h) ends that
 * copy first, window or not. Faults anywhere else go to the handler that
 * was there before, or get the default action.
 *
 * The chip of a card is attached when the first window of the card is
 * mapped in this process: the card's flash record (counters and armed
 * faults) is loaded from the state then, and folded back when the last
 * window goes, at exit and before a power cut ends the process. The chip's
 * command state is the card's, shared with every other process; counters
 * and armed faults are counted per process and added up in the state.
 */
#ifndef RUKSIM_FLASH_TRAP_H
#define RUKSIM_FLASH_TRAP_H

#include <cstddef>
#include <string>

#include "tv_types.h"

// A flash window of the card in DIR was mapped at ADDR (LEN bytes), read
// only, onto the card's window bytes. False with errno set when the chip
// cannot be attached; the caller then unmaps the window and fails.
bool flash_window_mapped(const std::string &dir, void *addr, size_t len);
// [ADDR, ADDR + LEN) is about to be unmapped or mapped over: windows in it
// are forgotten. Cheap when there are no windows.
void flash_range_released(void *addr, size_t len);

#endif
