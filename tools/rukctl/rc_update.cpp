/*
 * rukctl's update commands: `update` picks a sub-command from its table
 * (package or a single component image) and hands the file to the library;
 * the raw commands move a file's bytes to or from the card with one driver
 * request each, without any image header.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include "common/card_hold.h"
#include "common/req_failure.h"
#include "rc_common.h"
#include "ruklib.h"
#include "rukctl.h"

/* An update function: applies the file to the card, returns the result. */
typedef int (*rc_update_fn)(int fd, char *file, int force);

typedef struct rc_update_cmd {
	const char *u_long_cmd;
	const char *u_short_cmd;
	rc_update_fn u_update_fn;
} rc_update_cmd_t;

static constexpr rc_update_cmd_t rc_update_cmd_tbl[] = {
	{"firmware", "fw", ruk_update_firmware},
	{"ssd_firmware", "ssdfw", ruk_update_ssdfw},
	{"eeprom", "ep", ruk_update_eeprom},
	{"bootloader", "bl", ruk_update_uboot},
	{"device_config", "cfg", ruk_update_ddr_cfg},
	{"package", "pkg", ruk_update_package},
};

static void print_hidden_update_usage()
{
	puts("Usage:\tpackage|pkg=<package file>\t\tOR\n"
	     "\tfirmware|fw=<firmware file>\t\tOR\n"
	     "\tssd_firmware|ssdfw=<ssd firmware file>\tOR\n"
	     "\teeprom|ep=<eeprom image file>\t\tOR\n"
	     "\tbootloader|bl=<boot loader file>\tOR\n"
	     "\tdevice_config|cfg=<device config file>");
}

/*
 * Splits "word=file" at its first '=' and looks the word up: everything
 * after that '=' is the file name, whatever it holds ('=', blanks, a
 * leading '-'), so the file opened is the file named. cmd_str is cut in
 * place; *shown is what a refusal names: the word, or the whole argument
 * when there is no word.
 */
static const rc_update_cmd_t *rc_update_parse_cmd(char *cmd_str, char **parse_filename,
						   const char **shown)
{
	*parse_filename = nullptr;
	*shown = cmd_str;
	char *eq = strchr(cmd_str, '=');
	if (eq == nullptr || eq == cmd_str)
		return nullptr;
	*eq = '\0';
	*parse_filename = eq + 1;
	for (const rc_update_cmd_t &row : rc_update_cmd_tbl)
		if (strcmp(cmd_str, row.u_long_cmd) == 0 || strcmp(cmd_str, row.u_short_cmd) == 0)
			return &row;
	return nullptr;
}

int rc_update(int argc, char **argv)
{
	if (strcasecmp(argv[0], "-H") == 0) {
		print_hidden_update_usage();
		return 0;
	}
	char *filename = nullptr;
	const char *shown = nullptr;
	const rc_update_cmd_t *cmd = rc_update_parse_cmd(argv[0], &filename, &shown);
	if (cmd == nullptr || filename == nullptr || *filename == '\0') {
		fprintf(stderr, "Invalid command option: %s\n", shown);
		return -1;
	}
	int force = 0;
	if (argc > 1) {
		if (strcasecmp(argv[1], "-f") != 0 && strcasecmp(argv[1], "-force") != 0) {
			fprintf(stderr, "Unknown option %s\n", argv[1]);
			return -1;
		}
		force = 1;
	}
	/* The package update's count of images applied is the exit status. */
	return shown_result(cmd->u_update_fn(g_devfd, filename, force));
}

/* A raw input file, open and mapped for one request. */
struct raw_file {
	int fd = -1;
	void *map = MAP_FAILED;
	size_t size = 0;

	raw_file() = default;
	raw_file(const raw_file &) = delete;
	raw_file &operator=(const raw_file &) = delete;
	~raw_file()
	{
		if (map != MAP_FAILED)
			munmap(map, size);
		if (fd >= 0)
			close(fd);
	}
	/*
	 * Opens and sizes the file; 0, or -1 after its message. Only a regular
	 * file is taken, and the open does not wait for a FIFO's writer.
	 */
	int open_file(const char *name)
	{
		fd = open(name, O_RDONLY | O_NONBLOCK);
		if (fd < 0) {
			fprintf(stderr, "Failed to open file %s\n", name);
			perror("open");
			return -1;
		}
		struct stat st;
		if (fstat(fd, &st) != 0) {
			fprintf(stderr, "Failed to fstat file %s\n", name);
			perror("fstat");
			return -1;
		}
		if (!S_ISREG(st.st_mode)) {
			fprintf(stderr, "%s is not a regular file\n", name);
			return -1;
		}
		size = static_cast<size_t>(st.st_size);
		return 0;
	}
	/* An empty file cannot be mapped and fails here. */
	int map_file(const char *what)
	{
		map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
		if (map == MAP_FAILED) {
			fprintf(stderr, "%s", what);
			perror("mmap");
			return -1;
		}
		return 0;
	}
};

/* SSD firmware of more than 4 GiB cannot be described to the driver. */
int rc_ssd_update_raw(int, char **argv)
{
	raw_file f;
	if (f.open_file(argv[0]) != 0)
		return -1;
	if (f.size > UINT32_MAX) {
		errno = EFBIG;
		fprintf(stderr, "Failed to mmap ssd firmware file\n");
		perror("mmap");
		return -1;
	}
	if (f.map_file("Failed to mmap ssd firmware file\n") != 0)
		return -1;
	card_hold hold(g_devfd);  /* the library keeps the card to itself too */
	if (!hold.held)
		return -1;
	int ret = ruk_send_ssd_fw(g_devfd, f.map, f.size);
	if (ret != 0) {
		fprintf(stderr, "Update SSD FW ioctl failed: %d\n", DRIVER_FAILED);
		return report_failure(ret, {nullptr, "ioctl", false, false});
	}
	return 0;
}

int rc_update_eeprom_raw(int, char **argv)
{
	raw_file f;
	if (f.open_file(argv[0]) != 0)
		return -1;
	if (f.size > RUK_EEPROM_SIZE) {
		printf("File size (%lu) too large for eeprom. Max size: %u\n",
		       static_cast<unsigned long>(f.size), RUK_EEPROM_SIZE);
		return -1;
	}
	if (f.map_file("Failed to mmap eeprom file\n") != 0)
		return -1;
	card_hold hold(g_devfd);  /* the library keeps the card to itself too */
	if (!hold.held)
		return -1;
	int ret = ruk_eeprom_write(g_devfd, f.map, f.size);
	if (ret != 0) {
		printf("EEPROM Updated failed! err: %d\n", DRIVER_FAILED);
		return -1;
	}
	return 0;
}

int rc_read_eeprom(int, char **)
{
	std::unique_ptr<u8_t, decltype(&free)> buf(static_cast<u8_t *>(malloc(RUK_EEPROM_SIZE)),
						   &free);
	if (!buf) {
		fprintf(stderr, "Failed to allocate memory\n");
		return -1;
	}
	if (ruk_eeprom_read(g_devfd, buf.get(), RUK_EEPROM_SIZE) != 0) {
		fprintf(stderr, "EEPROM read failed! err: %d\n", DRIVER_FAILED);
		return -1;
	}
	size_t done = 0;
	while (done < RUK_EEPROM_SIZE) {
		ssize_t n = write(STDOUT_FILENO, buf.get() + done, RUK_EEPROM_SIZE - done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			fprintf(stderr, "write to stdout failed!\n");
			perror("write");
			return -1;
		}
		done += static_cast<size_t>(n);
	}
	return 0;
}
