/*
 * rukctl: rukctl <device file> <cmd> [arguments]. Opens the card's node,
 * finds the command word in the table below by long or short name, checks the
 * argument count against the row and runs the row's handler once; the
 * handler's result is the exit status. Usage and the hidden listing are
 * generated from the same table. Output that could not be written makes
 * the command fail (common/stdout_check.h).
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include "common/cmd_dispatch.h"
#include "common/stdout_check.h"
#include "common/version.h"
#include "ruk_std_fds.h"
#include "rc_common.h"
#include "rukctl.h"

/* The program name as invoked; the usage text shows it. */
static char *g_cmd_string;

// The three numbers that end a row are the fewest and the most arguments after the command word,
// then the hidden flag. rc_update, rc_reg_rw and the raw file commands read argv[0] without
// looking at argc, so their minimum has to stay 1. For example, reg_rw with 1, 2, 1 takes an
// address and an optional value, and is left out of the plain usage text.
static constexpr cmd_option_t g_cmds[] = {
	{"info", "I", "Show device information", "", rc_info, 0, 1, 0},
	{"events", "E", "Show device event log. Option 'clear' will show and clear the log",
	 "[clear]", rc_events, 0, 1, 0},
	{"update", "U", "Update device firmware package", "package|pkg=<package file>",
	 rc_update, 1, 2, 0},
	{"ping", "p", "Ping device for responsiveness", "", rc_ping, 0, 0, 0},
	{"reset", "R", "Reset device firmware", "", rc_reset, 0, 0, 0},
	{"hardreset", "HR", "Hard reset", "", rc_hardreset, 0, 0, 0},
	{"list_errors", "L", "List error blocks log (errors that occured during backup/restore)",
	 "", rc_list_errs, 0, 0, 0},
	{"clear_error", "C", "Clear device error log (latched error needs to be cleared by user)",
	 "", rc_acquit, 0, 0, 0},
	{"update_ssd", "us", "Update ssd firmware", "<ssd firmware file>", rc_ssd_update_raw,
	 1, 1, 1},
	{"format_ssd", "fssd", "Format ssd attached to the device", "", rc_ssd_format, 0, 0, 0},
	{"scap_calib", "calib", "Start supercap health measurement.",
	 "[offline] - to trigger offline measurement", rc_scap_calib, 0, 1, 0},
	{"update_eeprom", "ue", "Update the device eeprom", "<eeprom binary file>",
	 rc_update_eeprom_raw, 1, 1, 1},
	{"read_eeprom", "re", "Read the device eeprom and dump to console (in binary format)",
	 " > filename", rc_read_eeprom, 0, 0, 1},
	{"regdump", "rdmp", "Print device registers", "", rc_regdump, 0, 0, 1},
	{"reg_rw", "i", "Read/Write register", "<reg address> [value to write in hex]",
	 rc_reg_rw, 1, 2, 1},
	{"boardid", "bid", "Identify the board ID/revision", "", rc_board_id, 0, 0, 0},
	{"hidden", "H", "print all/hidden commands", "", rc_print_hidden, 0, 0, 1},
	{"vpd", "vpd", "Print Vital Product Data(VPD) info", "", rc_print_vpd, 0, 1, 0},
	{"convert_vpd", "cvpd", "Convert the vpd to V2", "", rc_convert_vpd, 0, 0, 1},
	{"prog_vpd", "pvpd", "Program ruk vpd",
	 "\n\t\tBOARDV=<major.minor>\n\t\tBN=<8 bytes batch number>\n\t\tSN=<serial number>"
	 "\n\t\tWWN=<wwn> <part number>\n\t\tPN=<part number>\n",
	 rc_prog_vpd, 5, 5, 1},
	{"nvsdump", "nvs", "Dump internal nvram to stdout", "> nvsfile.bin", rc_nvsram_dump,
	 0, 0, 1},
	{"tlog", "TL", "Print thermal log", "[clear] ", rc_thermal_log, 0, 1, 1},
	{"setattr", "set",
	 "Set device attributes\n\t  key-value pairs:\n\t  pwronhchktype\t= <online | offline>"
	 "\n\t  hchkschedule\t= <n><d|w|m>  example: 2w -> 2 weeks"
	 "\n\t  maxtemp\t= <max thermal alert temp in C>",
	 "<key1=value1> [key2=value2] ...", rc_set_attr, 1, 3, 0},
	{"getattr", "get",
	 "Get device attributes\n\t  keys to query: pwronhchktype, hchkschedule, maxtemp",
	 "<key1> [key2] ...", rc_get_attr, 1, 3, 0},
};

static constexpr u32_t g_nr_cmds = sizeof(g_cmds) / sizeof(g_cmds[0]);
// Adding or dropping a row stops the build until this number is changed with it.
static_assert(g_nr_cmds == 24, "rukctl has 24 commands");

// Also handed to run_cmd as a callback, so its signature must stay in step. cmd_idx is not
// range-checked here and must be below g_nr_cmds.
static void print_cmd_usage(u32_t cmd_idx, int print_hidden)
{
	const cmd_option_t &c = g_cmds[cmd_idx];
	if (c.cmd_hidden == 0 || print_hidden)
		printf("\n\t%s|%s %s\n\t- %s\n", c.long_cmd, c.short_cmd, c.usage, c.desc);
}

static void print_usage(int print_hidden)
{
	printf("Usage: %s <device file> <cmd> <arguments>\n", g_cmd_string);
	printf("Commands:");
	for (u32_t i = 0; i < g_nr_cmds; i++)
		print_cmd_usage(i, print_hidden);
}

// Reached through the table like any other command, so the device node must open first although
// the listing itself asks nothing of the card.
int rc_print_hidden(int, char **)
{
	print_usage(1);
	return 0;
}

static int run(int argc, char **argv)
{
	// Set before the first print_usage, which prints it as a string.
	g_cmd_string = argv[0];
	// argc counts the program name and the device path, so 2 still means no command word. The
	// usage is then printed without opening the node, and the run counts as failed.
	if (argc <= 2) {
		print_usage(0);
		return -1;
	}

	g_dev_fname = argv[1];
	if (open_dev_file(g_dev_fname, &g_devfd) != 0)
		return -1;

	// The handlers take the card from g_devfd, not from a parameter, so it must be open by now.
	int result = run_cmd(g_cmds, g_nr_cmds, print_cmd_usage, argc, argv);

	// A handler's card_hold is a local and is gone once run_cmd returns, so the descriptor
	// outlives each hold made on it.
	close(g_devfd);
	return result;
}

int main(int argc, char **argv)
{
	// Runs before the node is opened: open gives out the lowest free descriptor, so with standard
	// output closed the card could end up as descriptor 1 and receive the printouts.
	if (ruk_keep_std_fds() < 0)
		return 255;
	out_start();
	// Answered ahead of run, so asking for the version needs no device.
	if (version_asked(argc, argv))
		return out_finish(print_version("rukctl", false));
	return out_finish(run(argc, argv));  /* -1 is seen as 255 */
}
