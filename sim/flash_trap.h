/*
 * The flash windows of the interposer and the chip behind them. A flash
 * window is mapped read only onto flash.bin, so reads in read mode cost
 * nothing; a store into it faults, and a SIGSEGV handler hands the byte to
 * the card's chip (flash_chip.h) as a bus write cycle and steps over the
 * store. While the chip is busy the card's windows are PROT_NONE, so reads
 * fault too and get the chip's status. Faults anywhere else go to the
 * handler that was there before, or get the default action.
 *
 * The chip of a card is attached when the first window of the card is
 * mapped in this process: the card's flash record (counters and armed
 * faults) is loaded from the state then, and folded back when the last
 * window goes, at exit and before a power cut ends the process. Cycles
 * themselves take no lock: as on the card, one flash operation at a time.
 */
#ifndef RUKSIM_FLASH_TRAP_H
#define RUKSIM_FLASH_TRAP_H

#include <cstddef>
#include <string>

#include "tv_types.h"

// A flash window of the card in DIR was mapped at ADDR (LEN bytes), read
// only, showing the flash from SECTOR. False with errno set when the chip
// cannot be attached; the caller then unmaps the window and fails.
bool flash_window_mapped(const std::string &dir, void *addr, size_t len, u32_t sector);
// The window at ADDR was mapped afresh, read only, onto the flash from SECTOR.
void flash_window_moved(void *addr, u32_t sector);
// [ADDR, ADDR + LEN) is about to be unmapped or mapped over: windows in it
// are forgotten. Cheap when there are no windows.
void flash_range_released(void *addr, size_t len);

#endif
