/*
 * rukdiag: rukdiag <device file> <command> [arguments]. The first character
 * of the command word alone picks a row of the 28-row table below (so p,
 * ping and pong are one command, and letter case counts); the row's handler
 * runs once and its result is the exit status. The usage text is generated
 * from the same rows. Each handler checks its own arguments. Output that
 * could not be written makes the command fail (common/stdout_check.h).
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include "common/stdout_check.h"
#include "rukdiag.h"

const char *exe_str = "rukdiag";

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
	const char *usage;          /* one line of the usage text */
	void (*usage_more)(void);   /* further usage lines, or nullptr */
	bool hidden;                /* works, but left out of the usage text */
};

/* In the order of the usage text; hidden rows last. */
static constexpr diag_cmd_t g_cmds[] = {
	{'I', fd_only<ruk_info>, "I - Device Info", nullptr, false},
	{'i', rw_reg, "i <register in hex> [value in hex] - set/read the register", nullptr, false},
	{'b', fd_only<nvram_backup>, "b - backup ddr contents to ssd", nullptr, false},
	{'f', fd_only<ssd_format>, "f - format the SSD", nullptr, false},
	{'e', forced_ecc, "e <on/off> [ecc byte in hex] - enable/disable forced ECC", nullptr,
	 false},
	{'s', fd_only<nvram_get_scap_vol>, "s - display supercap voltage", nullptr, false},
	{'d', fd_only<nvram_dma_dump>, "d - dump driver dma pointers", nullptr, false},
	{'p', fd_only<nvram_ping_fw>, "p - ping the firmware", nullptr, false},
	{'v', fd_only<nvram_get_fw_ver>, "v - print firmware version", nullptr, false},
	{'g', fd_only<get_backup_stats>, "g - get backup statistics", nullptr, false},
	{'l', fd_only<get_err_blks>, "l - list error blocks", nullptr, false},
	{'c', fd_only<clear_backup_stats>, "c - clear backup stats (in case of backup error)",
	 nullptr, false},
	{'q', fd_only<query_data_validity>, "q - query data validity", nullptr, false},
	{'t', fd_only<ssd_identify>, "t - dump ssd identify info", nullptr, false},
	{'u', ssd_updatefw, "u <SSD firmware image> - update ssd firmware", nullptr, false},
	{'z', fd_only<dump_event_log>, "z - get event log", nullptr, false},
	{'w', fd_only<query_write_readiness>, "w - write ready check", nullptr, false},
	{'C', fd_only<scap_calibrate_start>, "C - start supercap calibration", nullptr, false},
	{'R', fd_only<nvram_reset>, "R - reset firmware", nullptr, false},
	{'V', zv_image, "V - Create ZV images - <uloader> <firmware> <out>", nullptr, false},
	{'k', ruk_io_test, "k <r|w> <nr of ios> <request size> <hex byte> - kernel IO API test",
	 nullptr, false},
	{'x', scap_chrgr_dump, "x - dump supercap charger settings", nullptr, false},
	{'S', scap_chrgr_set_vol, "S <vol in millivolts>", nullptr, false},
	{'D', ddr_select_vol,
	 "D <id> - Set DDR voltage, id can be 0 to 3, 0: 1.62V, 1: 1.75V, 2: 1.8V, 3: 1.98V",
	 nullptr, false},
	{'E', inject_error, "E <error nr> - Inject Error", print_inject_usage, false},
	{'a', nvram_read_scap_reg, "a - read the supercap ADC channels", nullptr, true},
	{'r', fd_only<nvram_restore>, "r - restore ddr contents from ssd", nullptr, true},
	{'T', fd_only<ssd_trim>, "T - trim the SSD", nullptr, true},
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
static_assert(g_nr_cmds == 28, "rukdiag has 28 command letters");
static_assert(letters_unique(), "one row per letter");

void print_usage(void)
{
	printf("Usage: %s <device file> i|b|f|e|s|d|p|v|g|c|q|z|w\n", exe_str);
	for (const diag_cmd_t &c : g_cmds) {
		if (c.hidden)
			continue;
		printf("%s\n", c.usage);
		if (c.usage_more)
			c.usage_more();
	}
}

/* The tool runs unattended in the factory: it never asks. */
int get_confirmation(const char *)
{
	return 0;
}

int driver_error(int ret)
{
	printf("Driver returned error: %d\n", ret);
	return -1;
}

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

	int fd = open(argv[1], O_RDWR);
	if (fd < 0) {
		printf("Failed to open device %s\n", argv[1]);
		return -1;
	}

	int result = -1;  /* an unknown letter: usage, and 255 as exit status */
	const diag_cmd_t *cmd = find_cmd(argv[2][0]);
	if (cmd)
		result = cmd->handler(fd, argc - 1, argv + 1);
	else
		print_usage();

	close(fd);
	return result;
}

bool output_written(void)
{
	return out_flush();
}

int main(int argc, char **argv)
{
	out_start();
	return out_finish(run(argc, argv));
}
