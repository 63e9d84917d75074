/*
 * ruksim: makes, inspects and changes emulated cards, and runs programs
 * against them. The command table below generates the usage text; `help`
 * adds what the emulated card answers to each request, from the request
 * table of the firmware.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/str_cat.h"
#include "card/card_state.h"
#include "cli/cli.h"
#include "firmware/firmware.h"
#include "ruk_std_fds.h"

namespace {

// Picks a command by exact name from one table and returns its exit status as the program's. The
// same table prints the usage, and the help command adds the requests, windows, flash and firmware
// sections from their own sources. Before any command runs, the standard descriptors are secured,
// and the result is kept in a global that `run` reads just before it starts the program.
struct command_row {
	const char *name;
	int (*run)(cli_args);
	const char *usage;
	const char *summary;
};

// A command needs a row here to be reachable, and is then in the usage too. print_usage indents
// only the first line of a summary, so a summary of several lines carries six blanks after each
// newline itself.
constexpr command_row commands[] = {
	{"create", cmd_create, "create DIR [--blank | --serial TEXT]",
	 "make a card folder: a healthy, ready card (serial number TEXT: 1 to 18 printable\n"
	 "      ASCII characters), or zeroed records and erased memories"},
	{"run", cmd_run, "run --card NODE=DIR|DIR [--card ...] -- PROGRAM [ARGS...]",
	 "run PROGRAM with the cards at those nodes (DIR alone: /dev/tvruk0)"},
	{"show", cmd_show, "show DIR [NAME...]",
	 "print record.field=value lines: all, or the records, fields and lists named"},
	{"set", cmd_set, "set DIR NAME=VALUE...",
	 "change fields (numbers decimal or 0x-hex, text with \\xHH); all or nothing"},
	{"fail", cmd_fail, "fail DIR REQUEST ERRNO [--after M] [--times N] | fail DIR --clear",
	 "make REQUEST fail with ERRNO after M successes, N times or always"},
	{"hold", cmd_hold,
	 "hold DIR REQUEST [--arg N] [--after M] [--stop] | hold DIR wait [SECONDS] | hold DIR release",
	 "catch the (M+1)-th REQUEST from now (with argument N): it waits, its program holding\n"
	 "      what it holds, until released (--stop: its program stops, card lock held, until\n"
	 "      continued); wait for that (status 3: not within SECONDS, 60)"},
	{"faults", cmd_faults, "faults DIR", "list the fault rules and holds with their counters"},
	{"log", cmd_log, "log DIR [--clear]", "print (or empty) the card's request log"},
	{"flash", cmd_flash, "flash DIR read|write|erase|stats|fault|timing ...",
	 "the card's flash from outside, the chip's counters, faults and timing (below)"},
	{"event", cmd_event,
	 "event DIR add NUM DATA [--time T] [--severity S] | event DIR list [--all]",
	 "add an event to the ring as the firmware does, or list the unread (all) entries"},
	{"board", cmd_board,
	 "board DIR v2|v1 [FIELD=VALUE...] | serial TEXT | erase|zero v2|v1|serial...",
	 "write the board data in flash: a VPD record, the serial number; erase or zero areas"},
	{"help", cmd_help, "help", "this text"},
};

// Fixed text, unlike the request list printed after it: sizes, file names and record names have to
// be kept in step by hand. It goes through a %s format, so a percent sign in it would be harmless.
constexpr const char *state_help =
	"\nA card folder holds state.json (the records below, by name), flash.bin (8 MiB),\n"
	"nvsram.bin (128 KiB), regs.bin (1 MiB), eeprom.bin (256 bytes), memory.bin (the\n"
	"DRAM, sparse), faults.json, ssd_fw.bin, requests.log and lock.\n"
	"Records: info, status, backup, drv, events, validity, attr, scap, alert, control,\n"
	"fw, aio, dma, ssd, charger, counters; lists: errblks, thermal (NAME[i].field,\n"
	"NAME.count; set NAME[count].field appends an element, NAME[last] is the last\n"
	"one). Arrays are NAME.field[i].\n"
	"\nThe interposer libruksim.so (LD_PRELOAD, set up by `run`) claims the nodes in\n"
	"RUKSIM_CARDS=node=dir[:node=dir...]: stat shows a character device, open gives a\n"
	"descriptor (ENXIO when the folder is gone), and each request below runs under\n"
	"the card lock and is logged as NAME ARGS = RESULT. Unknown codes fail with ENOTTY.\n"
	"A lock another program keeps is waited for RUKSIM_LOCK_WAIT_MS (5000); then the\n"
	"request fails with ETIME and `ruksim` commands with status 4, naming the holder.\n";

void print_usage(FILE *out)
{
	std::fprintf(out, "usage: ruksim COMMAND ...\n\n");
	for (const command_row &c : commands)
		std::fprintf(out, "  ruksim %s\n      %s\n", c.usage, c.summary);
}

}  // namespace

// Takes no notice of its arguments, so `help` with further words prints the same text. main also
// calls it for an empty command line and for --help.
int cmd_help(cli_args)
{
	print_usage(stdout);
	std::printf("%s", state_help);
	std::printf("\nRequests:\n");
	for (const request_row &r : request_table())
		std::printf("  %-18s %s\n", r.name, r.doc);
	for (const window_row &w : window_table())
		std::printf("  %-18s mmap offset 0x%x length 0x%x: %s\n", w.name, w.offset, w.length,
			    w.doc);
	std::printf("%s", flash_help().c_str());
	std::printf("%s", firmware_help().c_str());
	// The printf results above are not looked at one by one; a failure of the final flush gives
	// status 1.
	return std::fflush(stdout) == 0 ? 0 : 1;
}

// One bit for each standard descriptor, 0 to 2, that was closed at the start and is now held by a
// placeholder. With only standard output closed the value is 2 (1 << 1), and cmd_run closes
// descriptor 1 again before execvp, so that the program finds it closed as the caller left it.
int cli_std_placeholders = 0;

int main(int argc, char **argv)
{
	// Before any file of a card folder is opened: none may take the place of
	// a closed standard descriptor and receive what ruksim prints.
	cli_std_placeholders = ruk_keep_std_fds();
	// A negative value is a failure, not a set of bits; it must not reach cmd_run, which would
	// find all three bits set in -1.
	if (cli_std_placeholders < 0)
		return 1;  // as for output that cannot be written
	if (argc < 2)
		return cmd_help({});
	// The handler sees only what follows the command's name: for `ruksim show DIR info` that is
	// DIR and info, and for argc 2 an empty span.
	for (const command_row &c : commands)
		if (std::strcmp(argv[1], c.name) == 0)
			return c.run(cli_args(argv + 2, static_cast<size_t>(argc - 2)));
	// Looked at after the table, since these spellings are not commands and do not appear in the
	// usage.
	if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
		return cmd_help({});
	// Accepted only on its own; with further arguments it is reported as an unknown command.
	if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
		return cli_print(std::string("ruksim ") + RUK_VERSION + "\n") ? 0 : 1;
	cli_fail(std::string("unknown command '") + argv[1] + "' (try: ruksim help)");
	return cli_bad_input;
}
