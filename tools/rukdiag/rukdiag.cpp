/*
 * rukdiag: rukdiag <device file> <command> [arguments]. The first character
 * of the command word alone picks a row of the 28-row table below (so p,
 * ping and pong are one command, and letter case counts); the row's handler
 * runs once and its result is the exit status. The usage text is printed
 * from the usage rows in rd_common.h, which the table matches row for row.
 * A row says how many arguments its command takes at most: more are
 * refused with the command's usage line before anything is sent, since a word the
 * command ignores was meant for something it does not do. Each handler
 * checks the arguments it reads. Output that could not be written
 * makes the command fail (common/stdout_check.h).
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include "common/card_node.h"
#include "common/stdout_check.h"
#include "common/version.h"
#include "rd_common.h"
#include "ruk_std_fds.h"
#include "rukdiag.h"

/* Every handler as the table calls it; see the adapters below. */
using diag_handler_t = int (*)(int fd, int argc, char **argv);

/* Handlers that take the descriptor only. */
template <int (*handler)(int)>
static int fd_only(int fd, int, char **)
{
	return handler(fd);
}

/* The image builder does not use the card. */
static int zv_image(int, int argc, char **argv)
{
	return create_zv_image(argv, argc);
}

struct diag_cmd_t {
	char letter;
	diag_handler_t handler;
	int max_args;  /* after the command word; -1: the handler checks the count */
};

/* Row for row with the usage rows (rd_common.h). */
static constexpr diag_cmd_t g_cmds[] = {
	{'I', fd_only<ruk_info>, 0},
	{'i', rw_reg, 2},
	{'b', fd_only<nvram_backup>, 0},
	{'f', fd_only<ssd_format>, 0},
	{'e', forced_ecc, 2},
	{'s', fd_only<nvram_get_scap_vol>, 0},
	{'d', fd_only<nvram_dma_dump>, 0},
	{'p', fd_only<nvram_ping_fw>, 0},
	{'v', fd_only<nvram_get_fw_ver>, 0},
	{'g', fd_only<get_backup_stats>, 0},
	{'l', fd_only<get_err_blks>, 0},
	{'c', fd_only<clear_backup_stats>, 0},
	{'q', fd_only<query_data_validity>, 0},
	{'t', fd_only<ssd_identify>, 0},
	{'u', ssd_updatefw, 1},
	{'z', fd_only<dump_event_log>, 0},
	{'w', fd_only<query_write_readiness>, 0},
	{'C', fd_only<scap_calibrate_start>, 0},
	{'R', fd_only<nvram_reset>, 0},
	{'V', zv_image, -1},
	{'k', ruk_io_test, 4},
	{'x', scap_chrgr_dump, 1},
	{'S', scap_chrgr_set_vol, 1},
	{'D', ddr_select_vol, 1},
	{'E', inject_error, 1},
	{'a', nvram_read_scap_reg, 0},
	{'r', fd_only<nvram_restore>, 0},
	{'T', fd_only<ssd_trim>, 0},
};

static constexpr size_t g_nr_cmds = sizeof(g_cmds) / sizeof(g_cmds[0]);

static constexpr bool letters_unique()
{
	for (size_t i = 0; i < g_nr_cmds; i++)
		for (size_t j = i + 1; j < g_nr_cmds; j++)
			if (g_cmds[i].letter == g_cmds[j].letter)
				return false;
	return true;
}

/* Each letter has its usage row, at the same place. */
static constexpr bool rows_match_usage()
{
	if (g_nr_cmds != g_nr_usage)
		return false;
	for (size_t i = 0; i < g_nr_cmds; i++)
		if (g_cmds[i].letter != g_usage[i].letter)
			return false;
	return true;
}
static_assert(g_nr_cmds == 28, "rukdiag has 28 command letters");
static_assert(letters_unique(), "one row per letter");
static_assert(rows_match_usage(), "one usage row per command, in the same order");

static const diag_cmd_t *find_cmd(char letter)
{
	for (const diag_cmd_t &c : g_cmds)
		if (c.letter == letter)
			return &c;
	return nullptr;
}

static int run(int argc, char **argv)
{
	if (argc > 0)
		exe_str = argv[0];
	if (argc < 3) {
		print_usage();
		return -1;
	}

	int fd = -1;
	int node = RUK_NODE_CARD;
	if (ruk_open_card(argv[1], &fd, &node) != 0) {
		if (!card_node_refused(argv[1], node))
			printf("Failed to open device %s\n", argv[1]);
		return -1;
	}

	int result = -1;  /* an unknown letter: usage, and 255 as exit status */
	const diag_cmd_t *cmd = find_cmd(argv[2][0]);
	if (cmd && cmd->max_args >= 0 && argc - 3 > cmd->max_args) {
		printf("Too many arguments for %s\n%s\n", argv[2], g_usage[cmd - g_cmds].usage);
	} else if (cmd) {
		result = cmd->handler(fd, argc - 1, argv + 1);
	} else {
		print_usage();
	}

	close(fd);
	return result;
}

int main(int argc, char **argv)
{
	if (ruk_keep_std_fds() < 0)
		return 255;
	out_start();
	if (version_asked(argc, argv))
		return out_finish(print_version("rukdiag", false));
	return out_finish(run(argc, argv));
}
