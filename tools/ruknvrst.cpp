/*
 * ruknvrst: ruknvrst <device file> <cmd> [arguments]. Resets or sets the
 * supercap calibration values the card keeps in its NVSRAM, and dumps their
 * block. It maps the NVSRAM window itself and sends no driver request.
 * Values are 32-bit words at byte 4 x index of the window, most significant
 * byte first; only indices 257 to 383 are touched. A value is stored with
 * the card's lock held, so two programs storing at once never mix their
 * bytes; the dump takes no lock. A value is checked whole before the lock
 * is taken: text that is not a number is refused and nothing is stored.
 * Output that cannot be written (a full disk) fails the command.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include "common/card_hold.h"
#include "common/cmd_dispatch.h"
#include "common/version.h"
#include "ruk_numarg.h"
#include "ruk_std_fds.h"
#include "ruk_ioctl.h"

static int nv_rst_vmin(int argc, char **argv);
static int nv_rst_vtrim(int argc, char **argv);
static int nv_set_cap(int argc, char **argv);
static int nv_dump_all(int argc, char **argv);
static int nv_print_hidden(int argc, char **argv);

static int g_devfd = -1;
static char *g_cmd_string;
static char *g_dev_fname;
static u8_t *g_nvsram;

static constexpr cmd_option_t g_cmds[] = {
	{"vmin", "vmin", "Reset calibrated minimum charging voltage", "", nv_rst_vmin, 0, 1, 0},
	{"vtrim", "vtrim", "Reset calibrated trim voltage", "", nv_rst_vtrim, 0, 1, 1},
	{"cap", "cap", "Set capacitance value", "<capacitor value>", nv_set_cap, 1, 1, 1},
	{"dumpall", "dump", "dump all stored values", "", nv_dump_all, 0, 0, 1},
	{"hidden", "H", "print all/hidden commands", "", nv_print_hidden, 0, 0, 1},
};
static constexpr u32_t g_nr_cmds = sizeof(g_cmds) / sizeof(g_cmds[0]);
static_assert(g_nr_cmds == 5, "ruknvrst has 5 commands");

/* Dword indices of the calibration values. */
enum {
	NV_FIRST_INDEX = 257,  /* the accessors take 257 to 383 */
	NV_END_INDEX = 384,
	NV_CAP = 265,
	NV_VTRIM = 271,
	NV_VMIN = 272,
};

static constexpr u32_t NV_VMIN_RESET = 0xFFFFFFFF;
static constexpr u32_t NV_VMIN_LOW = 4500;
static constexpr u32_t NV_VMIN_HIGH = 5100;
static constexpr u32_t NV_VTRIM_MAX = 75;
static constexpr u32_t NV_CAP_MAX = 80;

/* Untested big-endian store and load at byte 4 x offset, a byte at a time. */
static void nvsram_set_dword(u8_t *nvsram, u32_t offset, u32_t data)
{
	volatile u8_t *p = nvsram + 4 * offset;
	for (int i = 0; i < 4; i++)
		p[i] = static_cast<u8_t>(data >> (24 - 8 * i));
}

static u32_t nvsram_get_dword(const u8_t *nvsram, u32_t offset)
{
	const volatile u8_t *p = nvsram + 4 * offset;
	u32_t v = 0;
	for (int i = 0; i < 4; i++)
		v = v << 8 | p[i];
	return v;
}

static bool index_ok(u32_t offset)
{
	return offset >= NV_FIRST_INDEX && offset < NV_END_INDEX;
}

static void nvsram_set(u8_t *nvsram, u32_t offset, u32_t data)
{
	if (index_ok(offset))
		nvsram_set_dword(nvsram, offset, data);
}

static u32_t nvsram_get(const u8_t *nvsram, u32_t offset)
{
	return index_ok(offset) ? nvsram_get_dword(nvsram, offset) : 0xFFFFFFFF;
}

/*
 * Stores one value with the card held, after the message saying what is
 * stored; a card another program keeps gets the busy text and -1.
 */
__attribute__((format(printf, 3, 4)))
static int store_value(u32_t offset, u32_t data, const char *fmt, ...)
{
	card_hold hold(g_devfd);
	if (!hold.held)
		return -1;
	va_list ap;
	va_start(ap, fmt);
	vprintf(fmt, ap);
	va_end(ap);
	nvsram_set(g_nvsram, offset, data);
	return 0;
}

/*
 * Numbers take the usual base prefixes and are read whole, in full width:
 * text that is not one number is refused with a message naming it, and the
 * range checks see the whole number, so a value beyond 32 bits cannot wrap
 * into range.
 */
static bool arg_value(const char *text, unsigned long long *value)
{
	uint64_t v = 0;
	if (!num_whole(text, NUM_PREFIXED, UINT64_MAX, &v)) {
		fprintf(stderr, "Invalid number: %s\n", text);
		return false;
	}
	*value = v;
	return true;
}

static int nv_rst_vmin(int argc, char **argv)
{
	if (argc == 0)
		return store_value(NV_VMIN, NV_VMIN_RESET, "Resetting minimum charging voltage\n");
	unsigned long long v = 0;
	if (!arg_value(argv[0], &v))
		return -1;
	if (v < NV_VMIN_LOW || v > NV_VMIN_HIGH) {
		fprintf(stderr, "Voltage value out of range\n");
		return -1;
	}
	u32_t mv = static_cast<u32_t>(v);
	return store_value(NV_VMIN, mv, "Setting minimum charging voltage to %u mV\n", mv);
}

static int nv_rst_vtrim(int argc, char **argv)
{
	if (argc == 0)
		return store_value(NV_VTRIM, 0, "Resetting trim voltage\n");
	unsigned long long v = 0;
	if (!arg_value(argv[0], &v))
		return -1;
	if (v > NV_VTRIM_MAX) {
		fprintf(stderr, "Trim voltage is high (<= 75 mV)\n");
		return -1;
	}
	u32_t mv = static_cast<u32_t>(v);
	return store_value(NV_VTRIM, mv, "Setting trim voltage to %u mV\n", mv);
}

static int nv_set_cap(int, char **argv)
{
	unsigned long long v = 0;
	if (!arg_value(argv[0], &v))
		return -1;
	if (v > NV_CAP_MAX) {
		fprintf(stderr, "Capacitor value too high (<= 80 mV)\n");
		return -1;
	}
	u32_t farad = static_cast<u32_t>(v);
	return store_value(NV_CAP, farad, "Setting capacitance to %u F\n", farad);
}

/* Index 256 lies outside the accessors' range: its line shows FFFFFFFF. */
static int nv_dump_all(int, char **)
{
	for (u32_t i = NV_FIRST_INDEX - 1; i < NV_END_INDEX; i++)
		printf("[%u] : %08X\n", i, nvsram_get(g_nvsram, i));
	return 0;
}

static void print_cmd_usage(u32_t cmd_idx, int print_hidden)
{
	const cmd_option_t &c = g_cmds[cmd_idx];
	if (c.cmd_hidden == 0 || print_hidden)
		printf("\n\t%s %s\n\t- %s\n", c.long_cmd, c.usage, c.desc);
}

static void print_usage(int print_hidden)
{
	puts("\nCAUTION: This tool modifies onboard stored values. Using incorrect\n"
	     "values may cause the board to not function properly\n");
	printf("Usage: %s <device file> <cmd> [arguments]\n", g_cmd_string);
	printf("Commands:");
	for (u32_t i = 0; i < g_nr_cmds; i++)
		print_cmd_usage(i, print_hidden);
}

static int nv_print_hidden(int, char **)
{
	print_usage(1);
	return 0;
}

int main(int argc, char **argv)
{
	if (ruk_keep_std_fds() < 0)
		return 255;
	setvbuf(stdout, nullptr, _IOLBF, 0);
	if (version_asked(argc, argv))
		return print_version("ruknvrst", true);
	g_cmd_string = argv[0];
	if (argc <= 2) {
		print_usage(0);
		return -1;
	}
	g_dev_fname = argv[1];
	if (open_dev_file(g_dev_fname, &g_devfd) != 0)
		return -1;
	void *win = mmap(nullptr, RUK_NVSRAM_WIN_LEN, PROT_READ | PROT_WRITE, MAP_SHARED, g_devfd,
			 RUK_NVSRAM_WIN_OFF);
	if (win == MAP_FAILED) {
		printf("mmap error\n");
		close(g_devfd);
		return -1;
	}
	g_nvsram = static_cast<u8_t *>(win);

	int result = run_cmd(g_cmds, g_nr_cmds, print_cmd_usage, argc, argv);

	munmap(win, RUK_NVSRAM_WIN_LEN);
	close(g_devfd);
	/* Whatever was lost on the way to standard output fails the command. */
	if (fflush(stdout) != 0 || ferror(stdout)) {
		perror("write");
		return -1;
	}
	return result;
}
