/*
 * The emulated driver and firmware: one handler per request code, found
 * through a constant table (firmware.cpp). A handler gets the loaded card
 * state and the request's third argument, reads and writes the caller's
 * records through usermem.h, and returns 0 or a negated errno. Handlers of
 * one family live in one fw_*.cpp file, so each family can grow on its own.
 * The three mmap windows count as requests too (for the log and for fault
 * rules) and have their own small table.
 */
#ifndef RUKSIM_FIRMWARE_H
#define RUKSIM_FIRMWARE_H

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "card/card_state.h"
#include "firmware/arg_log.h"

struct request_ctx {
	card_state &card;
	const std::string &dir;     // the card folder, for the memory files
	unsigned long arg;          // ioctl's third argument: integer or address
	u32_t dev_index;            // this card's place among the configured nodes
	u32_t dev_count;            // number of configured nodes
	bool dirty = false;         // set by a handler that changed the state
	// Work the handler leaves for after the card lock (file IO on the
	// card's memory, which may take long): the request's result is its.
	std::function<int()> after{};
};

using request_fn = int (*)(request_ctx &);

// Who carries a request out.
enum class served_by : u8_t {
	firmware,  // times out (ETIME) while the firmware is silent
	driver,    // the driver alone: works while the firmware is silent
	dma,       // the DMA engine (dma_engine.h): no state loaded or saved
};

// A request, all in one row: a new request touches only its row and its
// handler.
struct request_row {
	unsigned long code;
	const char *name;  // the RUK_IOC_ name without its prefix
	request_fn handle;
	const arg_log *arg;  // how the request log prints the argument
	served_by by;
	const char *doc;   // what the emulator does, for `ruksim help`
};

// True for a request whose argument is a plain integer (not an address).
inline bool request_takes_integer(const request_row &row)
{
	return row.arg->integer;
}

std::span<const request_row> request_table();
const request_row *find_request(unsigned long code);
const request_row *find_request_name(std::string_view name);

enum class window_kind : u8_t { regs, flash, nvsram };

struct window_row {
	window_kind kind;
	const char *name;  // request name for the log and fault rules
	u32_t offset;      // mmap offset on the device node
	u32_t length;
	const char *file;  // the card file behind the window
	u32_t file_offset; // where the window starts in it
	const char *doc;
};

std::span<const window_row> window_table();
// The window mapped by (offset, length), or null when there is none.
const window_row *find_window(unsigned long long offset, size_t length);
const window_row *find_window_name(std::string_view name);

#endif
