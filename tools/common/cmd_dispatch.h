/*
 * Pieces of the command dispatch shared by the programs that take
 * "<device file> <cmd> [arguments]" (rukctl, ruknvrst): opening the card's
 * node (card_node.h) and matching a command word against a table row.
 * Header-only, so the programs share the code without linking each other.
 */
#ifndef CMD_DISPATCH_H
#define CMD_DISPATCH_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "card_node.h"
#include "cmd_option.h"

/* Command words are compared over at most this many characters. */
inline constexpr size_t CMD_NAME_MAX = 64;

/*
 * Whether cmd names the row, and if so whether argc (the command word and
 * its arguments) fits the row: -1 another row, 0 fits, 1 does not fit (the
 * message is written; the caller shows the row's usage and exits with 1).
 */
inline int cmd_row_check(const cmd_option_t *row, const char *cmd, int argc)
{
	if (strncmp(cmd, row->long_cmd, CMD_NAME_MAX) != 0 &&
	    strncmp(cmd, row->short_cmd, CMD_NAME_MAX) != 0)
		return -1;
	long n = argc - 1;
	if (n < static_cast<long>(row->min_args)) {
		fprintf(stderr, "Too few arguments for %s\n", cmd);
		return 1;
	}
	if (n > static_cast<long>(row->max_args)) {
		fprintf(stderr, "Too many arguments for %s\n", cmd);
		return 1;
	}
	return 0;
}

/*
 * Finds the row that cmd names (rows in table order) and runs its handler
 * with the arguments after the command word. A wrong argument count shows
 * the row's usage (show_usage(row index, 1)) and ends the process with 1;
 * a word that names no row is reported and gives -1.
 */
inline int run_cmd(const cmd_option_t *rows, u32_t nr_rows, void (*show_usage)(u32_t, int),
		   int argc, char **argv)
{
	const char *cmd = argv[2];
	for (u32_t i = 0; i < nr_rows; i++) {
		int ret = cmd_row_check(&rows[i], cmd, argc - 2);
		if (ret < 0)
			continue;
		if (ret > 0) {
			show_usage(i, 1);
			fflush(stdout);
			exit(1);
		}
		return rows[i].do_cmd(argc - 3, &argv[3]);
	}
	fprintf(stderr, "Unknown command '%s'\n", cmd);
	return -1;
}

#endif /* CMD_DISPATCH_H */
