/*
 * What rukdiag's command files share: the usage text (with the error
 * numbers E accepts), the confirmation hook, the driver error message, the
 * output check and a heap buffer. The dispatcher (rukdiag.cpp) calls the
 * command files and this file; the command files call only this file, never
 * back into the dispatcher.
 */
#ifndef RD_COMMON_H
#define RD_COMMON_H

#include <stdlib.h>
#include <memory>
#include "common/req_failure.h"
#include "ruk_ioctl.h"

/* The program name as invoked; the usage text shows it. */
extern const char *exe_str;

/* The error numbers E accepts, one usage line each. */
void print_inject_usage(void);

/* One command letter as the usage text shows it. */
struct diag_usage_t {
	char letter;
	const char *usage;          /* one line of the usage text */
	void (*usage_more)(void);   /* further usage lines, or nullptr */
	bool hidden;                /* works, but left out of the usage text */
};

/*
 * In the order of the usage text; hidden rows last. The dispatcher's table
 * has a handler for each row, row for row (rukdiag.cpp checks it).
 */
inline constexpr diag_usage_t g_usage[] = {
	{'I', "I - Device Info", nullptr, false},
	{'i', "i <register in hex> [value in hex] - set/read the register", nullptr, false},
	{'b', "b - backup ddr contents to ssd", nullptr, false},
	{'f', "f - format the SSD", nullptr, false},
	{'e', "e <on/off> [ecc byte in hex] - enable/disable forced ECC", nullptr, false},
	{'s', "s - display supercap voltage", nullptr, false},
	{'d', "d - dump driver dma pointers", nullptr, false},
	{'p', "p - ping the firmware", nullptr, false},
	{'v', "v - print firmware version", nullptr, false},
	{'g', "g - get backup statistics", nullptr, false},
	{'l', "l - list error blocks", nullptr, false},
	{'c', "c - clear backup stats (in case of backup error)", nullptr, false},
	{'q', "q - query data validity", nullptr, false},
	{'t', "t - dump ssd identify info", nullptr, false},
	{'u', "u <SSD firmware image> - update ssd firmware", nullptr, false},
	{'z', "z - get event log", nullptr, false},
	{'w', "w - write ready check", nullptr, false},
	{'C', "C - start supercap calibration", nullptr, false},
	{'R', "R - reset firmware", nullptr, false},
	{'V', "V - Create ZV images - <uloader> <firmware> <out>", nullptr, false},
	{'k', "k <r|w> <nr of ios> <request size> <hex byte> - kernel IO API test", nullptr,
	 false},
	{'x', "x - dump supercap charger settings", nullptr, false},
	{'S', "S <vol in millivolts>", nullptr, false},
	{'D', "D <id> - Set DDR voltage, id can be 0 to 3, 0: 1.62V, 1: 1.75V, 2: 1.8V, 3: 1.98V",
	 nullptr, false},
	{'E', "E <error nr> - Inject Error", print_inject_usage, false},
	{'a', "a - read the supercap ADC channels", nullptr, true},
	{'r', "r - restore ddr contents from ssd", nullptr, true},
	{'T', "T - trim the SSD", nullptr, true},
};

inline constexpr size_t g_nr_usage = sizeof(g_usage) / sizeof(g_usage[0]);

void print_usage(void);

/* The error numbers E accepts, in order; RUK_INJE_INV_DATA is not offered. */
struct inject_row_t {
	u32_t number;
	const char *text;
};

inline constexpr inject_row_t g_inject[] = {
	{RUK_INJE_SCAP_DISCONNECT, "Supercap Disconnect"},
	{RUK_INJE_SCAP_LOW_VOL, "Supercap Low Voltage"},
	{RUK_INJE_SCAP_DEGRADED, "Supercap Degrade Error"},
	{RUK_INJE_SSD_NOT_DETECTED, "SSD Detection Issue"},
	{RUK_INJE_SSD_IO_FAILURE, "SSD Failure"},
	{RUK_INJE_SSD_EOL, "SSD End Of Life Issue"},
};

inline constexpr size_t g_nr_inject = sizeof(g_inject) / sizeof(g_inject[0]);

/* The accepted numbers form one range, so the refusal can name its ends. */
constexpr bool inject_numbers_contiguous()
{
	for (size_t i = 1; i < g_nr_inject; i++)
		if (g_inject[i].number != g_inject[i - 1].number + 1)
			return false;
	return true;
}
static_assert(inject_numbers_contiguous(), "error numbers form one range");

/* Asks before a command that changes the card; 0 goes ahead. */
int get_confirmation(const char *what);
/*
 * True when everything printed so far reached standard output; a command
 * that consumes what it showed checks this first.
 */
bool output_written(void);
/*
 * Reports a failed request (err, a negative errno) on standard output as
 * the driver's result and gives the command's -1; a busy card is not
 * singled out (the operations that keep the card to themselves hold it
 * first, card_hold.h, which writes the busy text).
 */
int driver_error(int err);

/* A zeroed heap buffer released on every return path. */
using heap_buf = std::unique_ptr<char, decltype(&free)>;
inline heap_buf alloc_zeroed(size_t size)
{
	return heap_buf(static_cast<char *>(calloc(1, size)), &free);
}

#endif /* RD_COMMON_H */
