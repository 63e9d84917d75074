/*
 * What the pieces of the flash window trap share (see flash_trap.h): the
 * fixed tables of attached chips and mapped windows, the spin lock that
 * guards them, and small helpers that are safe in a signal handler. The
 * tables are found by address from a handler, so they are plain fixed
 * arrays allocated once.
 */
#ifndef RUKSIM_FLASH_TRAP_TABLES_H
#define RUKSIM_FLASH_TRAP_TABLES_H

#include <atomic>
#include <csignal>
#include <cstddef>
#include <string>
#include <sys/ucontext.h>

#include "card/card_state.h"
#include "chip/flash_bus.h"
#include "chip/flash_chip.h"
#include "interposer/flash_insn.h"

namespace flash_trap {

inline constexpr int max_chips = 8;
inline constexpr int max_windows = 32;

struct chip_slot {
	bool used = false;
	std::string dir;
	int bus_fd = -1;       // flash_bus.bin: its locks, and what the windows map
	u8_t *bus = nullptr;   // flash_bus.bin, shared read/write
	flash_chip chip;
	sim_flash rec{};   // this process's copy of the card's flash record
	sim_flash base{};  // the record as loaded (or last saved)
	u8_t *alias = nullptr;  // flash.bin, shared read/write
	size_t alias_len = 0;
	int windows = 0;
	bool none = false;  // the windows are PROT_NONE: the chip is busy
};

struct window_slot {
	bool used = false;
	uintptr_t addr = 0;
	size_t len = 0;
	int chip = -1;
};

inline constexpr size_t max_page = 4096;

// An instruction being single-stepped over a private copy of its page.
struct step_state {
	bool active = false;
	bool write = false;
	int window = -1;
	uintptr_t fault = 0;
	uintptr_t page = 0;
	u8_t before[max_page];  // the page as the step began, to spot wider stores
};

struct trap_tables {
	chip_slot chips[max_chips];
	window_slot windows[max_windows];
	step_state step;
	struct sigaction prev_segv {};
	struct sigaction prev_trap {};
	struct sigaction prev_bus {};
	bool exit_flush = false;
	// The attach code's power cut (counts folded back, then the power goes),
	// set before any window is registered: the accesses reach it here, so
	// the two never call each other.
	void (*power_cut)() = nullptr;
};

// Allocated once and never destroyed: faults and unmaps come during exit too.
trap_tables &tables();

// Windows registered now: the handlers look no further while it is 0.
extern std::atomic<int> live_windows;

// Takes the tables: a handler may run while the main program is inside the
// trap's functions on another thread.
struct spin_guard {
	spin_guard();
	~spin_guard();
	spin_guard(const spin_guard &) = delete;
	spin_guard &operator=(const spin_guard &) = delete;
};

// Holds the card's bus for one cycle, status read or settling.
struct bus_guard {
	int fd;
	explicit bus_guard(int f);
	~bus_guard();
	bus_guard(const bus_guard &) = delete;
	bus_guard &operator=(const bus_guard &) = delete;
};

int real_munmap(void *addr, size_t len);
size_t page_size();

// gregs index of each register in the instruction set's numbering.
inline constexpr int greg_of[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
				    REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
				    REG_R12, REG_R13, REG_R14, REG_R15};
insn_regs regs_of(const ucontext_t *uc);

// Messages from a handler: write(2) only, then abort.
[[noreturn]] void die(const char *what, uintptr_t where);

// Flash offset of window byte A of window W: the card's selection decides.
u32_t flash_addr(const chip_slot &c, const window_slot &w, uintptr_t a);

int find_window(const trap_tables &t, uintptr_t a);
int find_chip(const trap_tables &t, const std::string &dir);

}  // namespace flash_trap

#endif
