/*
 * rukdiag's device commands: the controls that send one request (backup,
 * restore, SSD format and trim, firmware reset, clearing the backup
 * statistics, ping), the requests with a checked integer (DDR voltage, error
 * injection), forced ECC, register access, the supercap ADC channels and
 * voltage, the driver's DMA pointers, the firmware version, the supercap
 * calibration, the library's device and event reports, and the raw flash
 * image. Every request goes through the library's typed requests. The two
 * reports hold the card's lock for their whole run (the device report reads
 * the board data from flash, the event report consumes what it shows), the
 * firmware reset holds it inside the library; a card another program keeps
 * gets the busy text on standard error.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "common/card_hold.h"
#include "common/consume_error.h"
#include "rd_common.h"
#include "ruk_numarg.h"
#include "rukdiag.h"

/* A request without arguments that reports one success text. */
struct plain_request_t {
	int (*send)(int fd);
	const char *confirm;  /* words for the confirmation hook, or nullptr */
	const char *done;
	bool alone;  /* held by the command too, after the confirmation (card_hold.h) */
};

static constexpr plain_request_t g_backup = {ruk_backup, "DRAM backup", "RUK Backup successful",
					     false};
static constexpr plain_request_t g_format = {ruk_ssd_format, "DOM format",
					     "RUK SSD format successful", false};
static constexpr plain_request_t g_restore = {ruk_restore, "DRAM restore",
					      "RUK Restore successful", false};
/* The reset keeps the card to itself (after the confirmation): not mid-update. */
static constexpr plain_request_t g_reset = {ruk_fw_reset, "Reset Firmware",
					    "Firmware Reset successful", true};
static constexpr plain_request_t g_trim = {ruk_ssd_trim, nullptr, "RUK SSD Trimmed", false};
static constexpr plain_request_t g_clear = {ruk_clear_error, nullptr,
					    "Backup statistics record cleared", false};

static int run_plain(int fd, const plain_request_t &req)
{
	if (req.confirm && get_confirmation(req.confirm) != 0)
		return -1;
	card_hold hold(fd, req.alone);
	if (!hold.held)
		return -1;
	int ret = req.send(fd);
	if (ret != 0)
		return driver_error(ret);
	printf("%s\n", req.done);
	return 0;
}

int nvram_backup(int fd) { return run_plain(fd, g_backup); }
int ssd_format(int fd) { return run_plain(fd, g_format); }
int nvram_restore(int fd) { return run_plain(fd, g_restore); }
int nvram_reset(int fd) { return run_plain(fd, g_reset); }
int ssd_trim(int fd) { return run_plain(fd, g_trim); }
int clear_backup_stats(int fd) { return run_plain(fd, g_clear); }

int nvram_ping_fw(int fd)
{
	if (ruk_ping(fd) != 0) {
		printf("Firmware ping failed\n");
		return -1;
	}
	printf("Firmware responded with Hello!\n");
	return 0;
}

/* A request whose integer argument is a decimal number in [low, high]. */
struct value_request_t {
	int (*send)(int fd, u32_t value);
	u32_t low;
	u32_t high;
	const char *refusal;  /* names what the number is */
};

/* DDR voltage selectors: 0 1.62 V, 1 1.75 V, 2 1.8 V, 3 1.98 V. */
static constexpr value_request_t g_ddr_vol = {ruk_select_ddr_vol, 0, 3,
					      "Not a valid voltage selector"};
/* The error numbers the usage text lists (g_inject, rd_common.h). */
static constexpr value_request_t g_inject_req = {ruk_inject_error, g_inject[0].number,
						 g_inject[g_nr_inject - 1].number,
						 "Not a valid selection"};

static int run_value(int fd, int argc, char **argv, const value_request_t &req)
{
	if (argc <= 2) {
		print_usage();
		return -1;
	}
	u32_t value = 0;
	if (!num_whole32(argv[2], NUM_DEC, req.high, &value) || value < req.low) {
		printf("%s: %s (valid values: %u to %u)\n", req.refusal, argv[2], req.low,
		       req.high);
		return -1;
	}
	int ret = req.send(fd, value);
	if (ret != 0)
		return driver_error(ret);
	return 0;
}

int ddr_select_vol(int fd, int argc, char **argv) { return run_value(fd, argc, argv, g_ddr_vol); }
int inject_error(int fd, int argc, char **argv) { return run_value(fd, argc, argv, g_inject_req); }

/* e on <byte>: force the ECC byte; e with any other word: forced ECC off. */
int forced_ecc(int fd, int argc, char **argv)
{
	if (argc <= 2) {
		printf("arguments missing\n");
		print_usage();
		return -1;
	}
	int ret;
	if (strcasecmp(argv[2], "on") == 0) {
		if (argc <= 3) {
			printf("missing ecc byte argument\n");
			print_usage();
			return -1;
		}
		/* Scripts pass 32-bit words here: the low 8 bits are the byte (1ff is ff). */
		u32_t ecc = 0;
		if (!num_whole32(argv[3], NUM_HEX, UINT32_MAX, &ecc)) {
			printf("Invalid ECC byte: %s\n", argv[3]);
			return -1;
		}
		ecc &= 0xFF;
		printf("Enabling forced ECC with byte %02x\n", ecc);
		ret = ruk_set_forced_ecc(fd, 1, static_cast<u8_t>(ecc));
	} else {
		printf("Disabling forced ECC\n");
		ret = ruk_set_forced_ecc(fd, 0, 0);
	}
	if (ret != 0)
		return driver_error(ret);
	return 0;
}

/*
 * i <register> [value]: the driver checks the address, so every refusal is
 * reported as a bad address whatever its cause.
 */
int rw_reg(int fd, int argc, char **argv)
{
	if (argc <= 2) {
		print_usage();
		return -1;
	}
	/* Address and value are read whole; a number beyond 32 bits is refused, not cut. */
	uint64_t addr = 0;
	if (!num_whole(argv[2], NUM_HEX, UINT64_MAX, &addr)) {
		printf("Invalid address: %s. Addressable range: 0 to %X\n", argv[2],
		       RUK_REG_MAX_ADDR);
		return -1;
	}
	if (addr > UINT32_MAX) {
		printf("Invalid address: %llX. Addressable range: 0 to %X\n",
		       static_cast<unsigned long long>(addr), RUK_REG_MAX_ADDR);
		return -1;
	}
	u32_t reg = static_cast<u32_t>(addr);
	u32_t val = 0;
	bool write = argc > 3;
	if (write && !num_whole32(argv[3], NUM_HEX, UINT32_MAX, &val)) {
		printf("Invalid register value: %s (32-bit hexadecimal)\n", argv[3]);
		return -1;
	}
	int ret = write ? ruk_reg_write(fd, reg, val) : ruk_reg_read(fd, reg, &val);
	if (ret != 0) {
		printf("Invalid address: %X. Addressable range: 0 to %X\n", reg, RUK_REG_MAX_ADDR);
		return -1;
	}
	printf("%08X: %08X\n", reg, val);
	return 0;
}

int nvram_read_scap_reg(int fd, int, char **)
{
	for (u32_t ch = 0; ch < RUK_SCAP_ADC_CHANNELS; ch++) {
		u32_t mv = 0;
		int ret = ruk_read_scap_adc(fd, ch, &mv);
		if (ret != 0)
			return driver_error(ret);
		printf("ADC Channel [%u]: %u mV\n", ch, mv);
	}
	return 0;
}

int nvram_get_scap_vol(int fd)
{
	scap_vol_t vol;
	int ret = ruk_get_scap_vol(fd, &vol);
	if (ret != 0)
		return driver_error(ret);
	printf("Supercap current voltage: %u mV, Expected Max: %u mV\n", vol.sc_cur_vol,
	       vol.sc_exp_vol);
	return 0;
}

/* A text the driver writes into a buffer of its length, which the library terminates. */
using driver_text_fn = int (*)(int fd, char *text, size_t size);

static int print_driver_text(int fd, driver_text_fn read_text, u32_t length, const char *label)
{
	size_t size = size_t{length} + 1;
	heap_buf buf = alloc_zeroed(size);
	if (!buf)
		return -1;
	int ret = read_text(fd, buf.get(), size);
	if (ret != 0)
		return driver_error(ret);
	printf("%s%s\n", label, buf.get());
	return 0;
}

int nvram_dma_dump(int fd)
{
	return print_driver_text(fd, ruk_dma_dump_text, RUK_DMA_DUMP_LEN, "");
}

int nvram_get_fw_ver(int fd)
{
	return print_driver_text(fd, ruk_fw_version_text, RUK_FW_VER_BUF_LEN,
				 "Firmware version: ");
}

/* Starts the offline measurement; its progress shows in the device report. */
int scap_calibrate_start(int fd)
{
	int ret = ruk_start_scap_hchk(fd, 0);
	if (ret != 0)
		ret = driver_error(ret);
	printf("Supercap calibration initiated. Estimated time: 7 to 30 mins\n");
	printf("run rukdiag /dev/tvrukX I: to check the calibration progress/completion\n");
	return shown_result(ret);
}

/* Report buffer lengths of I and z. */
static constexpr u32_t INFO_REPORT_LEN = 8192;
static constexpr u32_t EVENT_REPORT_LEN = 131072;

using report_fn_t = int (*)(int fd, char *buffer, u32_t length);

static int print_report(int fd, report_fn_t report, u32_t length, const char *failure)
{
	heap_buf buf = alloc_zeroed(length);
	if (!buf) {
		fprintf(stderr, "Failed to allocate memory for this command\n");
		return -1;
	}
	if (report(fd, buf.get(), length) != 0) {
		fprintf(stderr, "%s\n", failure);
		return -1;
	}
	printf("%s", buf.get());
	return 0;
}

/* The short, non-verbose report. */
static int info_report(int fd, char *buffer, u32_t length)
{
	return ruk_print_info(fd, buffer, length, 0);
}

int ruk_info(int fd)
{
	card_hold hold(fd);
	if (!hold.held)
		return -1;
	return print_report(fd, info_report, INFO_REPORT_LEN, "Failed to get the device info");
}

int dump_event_log(int fd)
{
	card_hold hold(fd);
	if (!hold.held)
		return -1;
	heap_buf buf = alloc_zeroed(EVENT_REPORT_LEN);
	if (!buf) {
		fprintf(stderr, "Failed to allocate memory for this command\n");
		return -1;
	}
	u32_t shown = 0;
	if (ruk_report_events(fd, buf.get(), EVENT_REPORT_LEN, &shown) != 0) {
		fprintf(stderr, "Failed to get the event log\n");
		return -1;
	}
	printf("%s", buf.get());
	/* The events shown are cleared once they reached the reader; a lost report keeps them. */
	if (!output_written())
		return -1;
	errno = 0;
	if (shown > 0 && ruk_clear_events(fd, shown) != 0) {
		report_consume_failure("Failed to clear the event log");
		return -1;
	}
	return 0;
}

/* V <boot loader> <firmware> <out>: builds the image file; the card is not used. */
int create_zv_image(char **argv, int argc)
{
	if (argc >= 5)
		printf("creating zv image with %s %s, output %s\n", argv[2], argv[3], argv[4]);
	if (argc != 5) {
		print_usage();
		return -1;
	}
	return shown_result(ruk_create_zvimg(argv[2], argv[3], argv[4]));
}
