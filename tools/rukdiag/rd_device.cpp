/*
 * rukdiag's device commands: the controls that send one request (backup,
 * restore, SSD format and trim, firmware reset, clearing the backup
 * statistics, ping), the requests with a checked integer (DDR voltage, error
 * injection), forced ECC, register access, the supercap ADC channels and
 * voltage, the driver's DMA pointers, the firmware version, the supercap
 * calibration, the library's device and event reports, and the raw flash
 * image. Every request goes through ruk_ioctl/ruk_ioctl_val. The two
 * reports hold the card's lock for their whole run (the device report reads
 * the board data from flash, the event report consumes what it shows); a
 * card another program keeps gets the busy text on standard error.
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

/* A request sent with the integer 0 that reports one success text. */
struct plain_request_t {
	unsigned long code;
	const char *confirm;  /* words for the confirmation hook, or nullptr */
	const char *done;
	bool alone;  /* holds the card's lock, after the confirmation */
};

static constexpr plain_request_t g_backup = {RUK_IOC_BACKUP, "DRAM backup",
					     "RUK Backup successful", false};
static constexpr plain_request_t g_format = {RUK_IOC_SSD_FORMAT, "DOM format",
					     "RUK SSD format successful", false};
static constexpr plain_request_t g_restore = {RUK_IOC_RESTORE, "DRAM restore",
					      "RUK Restore successful", false};
/* A restarting firmware reads its record and slot from flash: not mid-update. */
static constexpr plain_request_t g_reset = {RUK_IOC_FW_RESET, "Reset Firmware",
					    "Firmware Reset successful", true};
static constexpr plain_request_t g_trim = {RUK_IOC_SSD_TRIM, nullptr, "RUK SSD Trimmed",
					   false};
static constexpr plain_request_t g_clear = {RUK_IOC_CLEAR_ERROR, nullptr,
					    "Backup statistics record cleared", false};

static int run_plain(int fd, const plain_request_t &req)
{
	if (req.confirm && get_confirmation(req.confirm) != 0)
		return -1;
	card_hold hold(fd, req.alone);
	if (!hold.held)
		return -1;
	int ret = ruk_ioctl_val(fd, req.code, 0);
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
	if (ruk_ioctl_val(fd, RUK_IOC_PING, 0) != 0) {
		printf("Firmware ping failed\n");
		return -1;
	}
	printf("Firmware responded with Hello!\n");
	return 0;
}

/* A request whose integer argument is a decimal number in [low, high]. */
struct value_request_t {
	unsigned long code;
	u32_t low;
	u32_t high;
	const char *refusal;  /* names what the number is */
};

/* DDR voltage selectors: 0 1.62 V, 1 1.75 V, 2 1.8 V, 3 1.98 V. */
static constexpr value_request_t g_ddr_vol = {RUK_IOC_DDR_VOL_SELECT, 0, 3,
					      "Not a valid voltage selector"};
/* The error numbers the usage text lists (g_inject, rd_common.h). */
static constexpr value_request_t g_inject_req = {RUK_IOC_INJECT_ERROR, g_inject[0].number,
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
	int ret = ruk_ioctl_val(fd, req.code, value);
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
		ret = ruk_ioctl_val(fd, RUK_IOC_FORCED_ECC_ON, ecc);
	} else {
		printf("Disabling forced ECC\n");
		ret = ruk_ioctl_val(fd, RUK_IOC_FORCED_ECC_OFF, 0);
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
	reg_io_t reg;
	memset(&reg, 0, sizeof(reg));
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
	reg.reg_addr = static_cast<u32_t>(addr);
	if (argc > 3) {
		reg.rw = 1;
		if (!num_whole32(argv[3], NUM_HEX, UINT32_MAX, &reg.reg_val)) {
			printf("Invalid register value: %s (32-bit hexadecimal)\n", argv[3]);
			return -1;
		}
	}
	int ret = ruk_ioctl(fd, RUK_IOC_REG_RW, &reg);
	if (ret == 0)
		printf("%08X: %08X\n", reg.reg_addr, reg.reg_val);
	else
		printf("Invalid address: %X. Addressable range: 0 to %X\n", reg.reg_addr,
		       RUK_REG_MAX_ADDR);
	return shown_result(ret);
}

/* Channels of the supercap ADC. */
static constexpr u32_t SCAP_ADC_CHANNELS = 8;

int nvram_read_scap_reg(int fd, int, char **)
{
	for (u32_t ch = 0; ch < SCAP_ADC_CHANNELS; ch++) {
		reg_io_t reg;
		memset(&reg, 0, sizeof(reg));
		reg.reg_addr = ch;
		int ret = ruk_ioctl(fd, RUK_IOC_READ_SCAP_REG, &reg);
		if (ret != 0)
			return driver_error(ret);
		printf("ADC Channel [%u]: %u mV\n", ch, reg.reg_val);
	}
	return 0;
}

int nvram_get_scap_vol(int fd)
{
	scap_vol_t vol;
	memset(&vol, 0, sizeof(vol));
	int ret = ruk_ioctl(fd, RUK_IOC_GET_SCAP_VOL, &vol);
	if (ret != 0)
		return driver_error(ret);
	printf("Supercap current voltage: %u mV, Expected Max: %u mV\n", vol.sc_cur_vol,
	       vol.sc_exp_vol);
	return 0;
}

/*
 * The driver writes NUL-terminated text into a buffer of the given length.
 * One byte more than it is told stays 0, so even a driver that fills the
 * whole buffer leaves printable text.
 */
static int print_driver_text(int fd, unsigned long code, u32_t length, const char *label)
{
	heap_buf buf = alloc_zeroed(size_t{length} + 1);
	if (!buf)
		return -1;
	int ret = ruk_ioctl(fd, code, buf.get());
	if (ret != 0)
		return driver_error(ret);
	printf("%s%s\n", label, buf.get());
	return 0;
}

int nvram_dma_dump(int fd)
{
	return print_driver_text(fd, RUK_IOC_DMA_DUMP, RUK_DMA_DUMP_LEN, "");
}

int nvram_get_fw_ver(int fd)
{
	return print_driver_text(fd, RUK_IOC_GET_FW_VER, RUK_FW_VER_BUF_LEN, "Firmware version: ");
}

/* Starts the offline measurement; its progress shows in the device report. */
int scap_calibrate_start(int fd)
{
	int ret = ruk_ioctl_val(fd, RUK_IOC_SCAP_HCHK_START, 0);
	if (ret != 0)
		driver_error(ret);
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
