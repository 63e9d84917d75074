/*
 * The card's parallel flash as the bus sees it: a byte-wide NOR chip with
 * the common unlock-cycle command set. Each byte the host writes into the
 * flash window is one bus write cycle, fed to chip_write; while a program
 * or an erase runs, reads return status (chip_status_read), not the array.
 * The chip works on the whole flash in memory (the caller maps flash.bin),
 * counts into the card's flash record and fires the faults armed there.
 * An operation stays busy for a number of status reads and, when the card
 * has a timing model (program_us, erase_ms in the record), until its time
 * has passed on the clock the caller gives: a real chip's program and
 * erase times, whatever the speed of the host. Without one, time is status
 * reads only, so tests need no sleeps. Nothing here makes a system call.
 */
#ifndef RUKSIM_FLASH_CHIP_H
#define RUKSIM_FLASH_CHIP_H

#include <cstddef>

#include "card/card_state.h"

// Command cycles. The chip decodes only the low address lines for the
// unlock cycles, so 0xAAA and 0x555 are compared within each 4 KiB.
inline constexpr u32_t chip_addr_mask = 0xFFF;
inline constexpr u32_t chip_unlock_addr1 = 0xAAA;
inline constexpr u32_t chip_unlock_addr2 = 0x555;
inline constexpr u8_t chip_unlock1 = 0xAA;
inline constexpr u8_t chip_unlock2 = 0x55;
inline constexpr u8_t chip_program = 0xA0;
inline constexpr u8_t chip_erase_setup = 0x80;
inline constexpr u8_t chip_sector_erase = 0x30;
inline constexpr u8_t chip_reset = 0xF0;

// Status bits while busy.
inline constexpr u8_t chip_dq7 = 0x80;  // program: complement of the data's bit 7; erase: 0
inline constexpr u8_t chip_dq6 = 0x40;  // toggles at every read
inline constexpr u8_t chip_dq5 = 0x20;  // the operation exceeded its time limit
inline constexpr u8_t chip_dq3 = 0x08;  // erase: the sector erase has begun
inline constexpr u8_t chip_dq2 = 0x04;  // erase: toggles at every read of the erasing sector

// Busy periods in status reads, before the busy_extra fault adds to them.
inline constexpr u32_t chip_program_reads = 1;
inline constexpr u32_t chip_erase_reads = 4;

enum class chip_mode : u8_t {
	read,             // array reads; waiting for the first unlock cycle
	unlocked1,        // 0xAA at 0xAAA taken
	unlocked2,        // 0x55 at 0x555 taken
	program_setup,    // 0xA0 taken: the next cycle is the data byte
	erase_setup,      // 0x80 taken
	erase_unlocked1,
	erase_unlocked2,  // the next cycle must be 0x30 at the sector
	busy,             // a program or erase runs; reads return status
};

enum class chip_op : u8_t { none, program, erase };

// The chip's command state. It is the card's, not a process's: it lives in
// the card's flash bus file (flash_bus.h), so a cycle from any process
// continues whatever sequence is in progress. A plain record for that reason.
struct chip_regs {
	chip_mode mode;
	chip_op op;
	u8_t op_data;
	u8_t op_ignored;    // a protected sector: the operation changes nothing
	u8_t op_timed_out;  // never completes; DQ5 rises, 0xF0 ends it
	u8_t toggle;        // DQ6 (and DQ2) as the last status read showed them
	u8_t rsvd[2];
	u32_t op_addr;      // program: the byte; erase: the sector's first byte
	u32_t reads_left;   // status reads before the operation completes
	u32_t reads_done;
	u32_t rsvd2;
	u64_t done_at_ns;   // and not before this time on the clock (0: no time)
};
static_assert(sizeof(chip_regs) == 32, "chip_regs is stored in the bus file");
static_assert(offsetof(chip_regs, done_at_ns) == 24, "chip_regs is stored in the bus file");

// One process's view of the chip: the flash array it works on, the record
// it counts into, the shared command state, the bytes of the flash window,
// which the chip keeps in step with what it programs and erases (window may
// be null when nothing shows the flash), and the clock its timing model
// counts on (null: operations take no time).
struct flash_chip {
	u8_t *array = nullptr;  // the whole flash
	u32_t size = 0;
	sim_flash *rec = nullptr;  // counters, armed faults, timing
	chip_regs *regs = nullptr;
	u8_t *window = nullptr;               // card_flash_sector bytes
	const u32_t *window_sector = nullptr; // the sector they show
	u64_t (*now_ns)() = nullptr;          // a monotonic clock, the same in every process
};

// The time one operation takes under the record's timing model, in ns.
u64_t chip_program_ns(const sim_flash &rec);
u64_t chip_erase_ns(const sim_flash &rec);

enum class cycle_result : u8_t {
	taken,      // the cycle had its effect (possibly none)
	power_cut,  // the power fails at this cycle: the caller ends the process
};

// One bus write cycle at flash byte ADDR.
cycle_result chip_write(flash_chip &chip, u32_t addr, u8_t value);
// One read at flash byte ADDR while busy: the status byte. The read that
// ends the busy period returns status too; the next read shows the array.
u8_t chip_status_read(flash_chip &chip, u32_t addr);
bool chip_busy(const flash_chip &chip);
// Lets the chip settle when the host lets go of it: a running operation
// completes (a timed-out one is dropped) and the chip returns to read mode.
// A power cut instead ends whatever runs: chip_write resets the state itself.
void chip_settle(flash_chip &chip);

#endif
