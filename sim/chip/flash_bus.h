/*
 * The card's flash bus: its single window register, the 64 KiB the flash
 * window shows, and the flash chip's command state. A card has one of each,
 * whoever uses it, so they live in the card folder (flash_bus.bin) and are
 * shared by every process and descriptor that has the card open: a sector
 * selected by one process shows in every process's window, and a cycle from
 * one process continues the sequence another began.
 *
 * The window bytes are a copy of the selected sector of flash.bin, mapped
 * read only by every window, so reads in read mode cost no trap. The copy
 * is refilled at each selection and at each window mapping, kept in step by
 * the chip (flash_chip.h), and refreshed by anything else that writes
 * flash.bin (bus_refresh).
 *
 * Two open-file-description locks on the file, which the kernel drops with
 * a process that dies: byte 0 is the bus itself, held for one cycle, one
 * selection or one refresh at a time; byte 1 is held shared by every
 * process that has the chip attached (flash_trap_attach.cpp), so that the last one
 * to let go, or the first to come back, knows it is alone.
 */
#ifndef RUKSIM_FLASH_BUS_H
#define RUKSIM_FLASH_BUS_H

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "chip/flash_chip.h"

inline constexpr const char *card_bus_file = "flash_bus.bin";
inline constexpr u32_t bus_magic = 0x3255424Bu;  // "KBU2": the chip state with its deadline

// The head of flash_bus.bin; the window bytes follow at bus_window_off.
struct bus_state {
	u32_t magic;
	u32_t sector;  // the window register: flash offset of the sector shown
	chip_regs chip;
};
static_assert(sizeof(bus_state) == 40, "bus_state is stored in flash_bus.bin");
static_assert(offsetof(bus_state, chip) == 8, "bus_state is stored in flash_bus.bin");

inline constexpr off_t bus_window_off = 4096;  // page aligned, for the window mappings
inline constexpr size_t bus_file_size = bus_window_off + card_flash_sector;
static_assert(sizeof(bus_state) <= bus_window_off, "the head fits before the window");

// Lock ranges of the file (see above).
inline constexpr off_t bus_lock_byte = 0;
inline constexpr off_t bus_users_byte = 1;

// Opens DIR/flash_bus.bin read/write (close on exec), creating it, or making
// it whole again, when it is missing or not a bus file: sector 0 selected,
// the chip in read mode. -1 with errno set on failure.
int bus_open(const std::string &dir);

// Open-file-description locks on byte AT of the bus file FD: shared or
// exclusive, waiting or not. They make only system calls, so the window
// trap takes them in its signal handler. False with errno set (EAGAIN: held
// elsewhere, with wait false).
bool bus_lock(int fd, off_t at, bool exclusive, bool wait);
void bus_unlock(int fd, off_t at);

// Selects the sector holding flash offset SECTOR for the card's window: the
// register and the bytes shown. 0, or a negated errno.
int bus_select(const std::string &dir, u32_t sector);
// Copies the selected sector into the window again, after flash.bin was
// written other than through the chip. 0, or a negated errno.
int bus_refresh(const std::string &dir);

#endif
