/*
 * rukdiag's supercap charger commands. x dumps fourteen PMBus registers of
 * the charger, decoded to mV and mA, then its seven status registers with
 * every set bit named, optionally after clearing the faults; S sets the
 * supercap charging voltage. The driver carries one PMBus transaction per
 * request (CHRGR_READ, CHRGR_WRITE).
 */
#include <stdio.h>
#include <string.h>
#include <span>
#include "pmbus_decode.h"
#include "rd_common.h"
#include "ruk_numarg.h"
#include "rukdiag.h"
#include "text_table.h"

/* PMBus command codes used outside the tables. */
enum : u8_t {
	/*
	 * The charger clears its status registers on a data-less write to a
	 * status register, so the clear is sent to STATUS_IOUT.
	 */
	PMBUS_STATUS_IOUT = 0x7B,
};

/* Charging voltage S accepts, mV. */
static constexpr u32_t SCAP_CHRG_MIN_MV = 3000;
static constexpr u32_t SCAP_CHRG_MAX_MV = 5500;

struct scap_chrgr_cmd_set_t {
	const char *cmd_name;
	const char *unit;
	u8_t cmd;
	u8_t bytes;
	char sign;   /* 'u' or 's'; the dump shows every register unsigned */
	u8_t format; /* pmbus_format */
};

static constexpr scap_chrgr_cmd_set_t chrgr_cmd_set[] = {
	{"vout_mode", "--", 0x20, 1, 'u', PMBUS_VOUT_MODE},
	{"vout_command", "mV", 0x21, 2, 'u', PMBUS_VOUT_LINEAR},
	{"vout_trim", "mV", 0x22, 2, 's', PMBUS_VOUT_LINEAR},
	{"vout_cal_offset", "mV", 0x23, 2, 's', PMBUS_VOUT_LINEAR},
	{"vout_max", "mV", 0x24, 2, 'u', PMBUS_VOUT_LINEAR},
	{"vout_margin_high", "mV", 0x25, 2, 'u', PMBUS_VOUT_LINEAR},
	{"vout_margin_low", "mV", 0x26, 2, 'u', PMBUS_VOUT_LINEAR},
	{"vout_transition", "mV/ms", 0x27, 2, 'u', PMBUS_LITERAL},
	{"read_vin", "mV", 0x88, 2, 'u', PMBUS_LITERAL},
	{"read_vout", "mV", 0x8B, 2, 'u', PMBUS_VOUT_LINEAR},
	{"read_iout", "mA", 0x8C, 2, 'u', PMBUS_LITERAL},
	{"vout_ov_limit", "mV", 0x40, 2, 'u', PMBUS_VOUT_LINEAR},
	{"vout_uv_limit", "mV", 0x44, 2, 'u', PMBUS_VOUT_LINEAR},
	{"iout_oc_limit", "mA", 0x46, 2, 'u', PMBUS_LITERAL},
};

/* Bit texts of the status registers, by bit number (bit 0 first). */
static constexpr const char *status_bit_reason[] = {
	"Other fault not listed in bits[7:1]",
	"Communications, memory or logic fault",
	"Temperature fault",
	"VIN undervoltage fault",
	"IOUT overcurrent fault",
	"VOUT overvoltage fault",
	"The charger is OFF and not providing power",
	"The device is busy",
	"Unknown fault",
	"Rsvd",
	"Rsvd",
	"Power good signal negated",
	"Manufacturer specific fault",
	"Input current/voltage fault or warning",
	"Output current fault or warning",
	"Output voltage fault or warning",
};
static constexpr const char *status_vout_reason[] = {
	"Rsvd",
	"TOFF_MAX_FAULT or VOUT Tracking Error on PDOWN",
	"TON_MAX_FAULT or VOUT Tracking Error on PUP",
	"VOUT_MAX Warning - Trying to set VOUT > VOUT_MAX",
	"VOUT Undervoltage fault",
	"VOUT Undervoltage warning",
	"VOUT Overvoltage warning",
	"VOUT Overvoltage fault",
};
static constexpr const char *status_iout_reason[] = {
	"Rsvd",
	"Rsvd",
	"Power Limiting - Unit operating with output in constant power mode",
	"Current share fault",
	"IOUT Undercurrent fault",
	"IOUT Overcurrent warning",
	"IOUT Overcurrent and Low voltage shutdown fault",
	"IOUT Overcurrent fault",
};
static constexpr const char *status_input_reason[] = {
	"Rsvd",
	"I_IN Overcurrent warning",
	"I_IN Overcurrent fault",
	"Unit is OFF for insufficient input voltage",
	"VIN Undervoltage fault",
	"VIN Undervoltage warning",
	"VIN Overvoltage warning",
	"VIN Overvoltage fault",
};
static constexpr const char *status_temp_reason[] = {
	"Rsvd", "Rsvd", "Rsvd", "Rsvd",
	"Undertemperature fault",
	"Undertemperature warning",
	"Overtemperature warning",
	"Overtemperature fault",
};
static constexpr const char *status_cml_reason[] = {
	"Unknown fault",
	"Unknown Comm fault",
	"Rsvd",
	"Processor fault",
	"Memory fault",
	"Packet error check fail",
	"Invalid or Unsupported Data Received",
	"Invalid or Unsupported Command Received",
};
static constexpr const char *status_mfr_reason[] = {
	"VMON OV fault", "VMON UV fault", "Rsvd", "TSW",
	"VMON OV Warning", "VMON UV Warning", "Rsvd", "Rsvd",
};

struct scap_chrgr_status_set_t {
	const char *cmd_name;
	u8_t cmd;
	u8_t bytes;
	std::span<const char *const> status_strings;  /* one text per bit */
};

static constexpr scap_chrgr_status_set_t status_cmd_set[] = {
	{"status_word", 0x79, 2, status_bit_reason},
	{"status_vout", 0x7A, 1, status_vout_reason},
	{"status_iout", 0x7B, 1, status_iout_reason},
	{"status_input", 0x7C, 1, status_input_reason},
	{"status_temp", 0x7D, 1, status_temp_reason},
	{"status_cml", 0x7E, 1, status_cml_reason},
	{"status_mfr", 0x80, 1, status_mfr_reason},
};

static constexpr bool status_rows_complete()
{
	for (const scap_chrgr_status_set_t &row : status_cmd_set)
		if (row.bytes < 1 || row.bytes > 2 || row.status_strings.size() != 8u * row.bytes)
			return false;
	return true;
}
static_assert(status_rows_complete(), "one text per bit of every status register");

static const char *status_bit_text(const scap_chrgr_status_set_t &row, u32_t bit)
{
	return bit < row.status_strings.size() ? row.status_strings[bit] : TEXT_UNKNOWN;
}

static int scap_chrgr_read(int fd, u8_t cmd, u8_t nr_bytes, u16_t *data)
{
	scap_chrgr_cmd_t c;
	memset(&c, 0, sizeof(c));
	c.cmd = cmd;
	c.nr_bytes = nr_bytes;
	int ret = ruk_ioctl(fd, RUK_IOC_CHRGR_READ, &c);
	if (ret != 0)
		printf("read from charger failed. cmd: %02x, bytes: %u\n", cmd, nr_bytes);
	*data = c.data;
	return shown_result(ret);
}

static int scap_chrgr_set(int fd, u8_t cmd, u8_t nr_bytes, u16_t data)
{
	scap_chrgr_cmd_t c;
	memset(&c, 0, sizeof(c));
	c.cmd = cmd;
	c.nr_bytes = nr_bytes;
	c.data = data;
	int ret = ruk_ioctl(fd, RUK_IOC_CHRGR_WRITE, &c);
	if (ret != 0)
		printf("writing to charger failed. cmd: %02x, bytes: %u, data: %04x\n", cmd,
		       nr_bytes, data);
	return shown_result(ret);
}

/* A register reading 0 takes one line; one with bits set a block between empty lines. */
static void scap_chrgr_print_status(const scap_chrgr_status_set_t &row, u32_t value)
{
	if (value != 0)
		printf("\n");
	printf("%-20s: 0x%02x\n", row.cmd_name, value);
	for (u32_t bit = 0; bit < 8u * row.bytes; bit++)
		if (value & (1u << bit))
			printf("    [%2u]: %s\n", bit, status_bit_text(row, bit));
	if (value != 0)
		printf("\n");
}

static int scap_chrgr_status_dump(int fd)
{
	for (const scap_chrgr_status_set_t &row : status_cmd_set) {
		u16_t value = 0;
		int ret = scap_chrgr_read(fd, row.cmd, row.bytes, &value);
		if (ret != 0)
			return ret;
		scap_chrgr_print_status(row, value);
	}
	return 0;
}

/* x [c...]: a first argument beginning with c clears the faults first. */
int scap_chrgr_dump(int fd, int argc, char **argv)
{
	if (argc > 2 && argv[2][0] == 'c') {
		printf("Sending clear faults command!\n");
		int ret = scap_chrgr_set(fd, PMBUS_STATUS_IOUT, 0, 0);
		if (ret != 0) {
			printf("clear faults failed!\n");
			return ret;
		}
		printf("faults cleared!\n");
	}
	for (const scap_chrgr_cmd_set_t &row : chrgr_cmd_set) {
		u16_t raw = 0;
		int ret = scap_chrgr_read(fd, row.cmd, row.bytes, &raw);
		if (ret != 0)
			return ret;
		printf("%-20s: ", row.cmd_name);
		pmbus_decoder_t decode = pmbus_decoder(row.format);
		if (decode)
			printf("%u %s", decode(raw), row.unit);
		else
			printf("0x%02x", raw);
		printf("\n");
	}
	return scap_chrgr_status_dump(fd);
}

int scap_chrgr_set_vol(int fd, int argc, char **argv)
{
	if (argc <= 2) {
		print_usage();
		return -1;
	}
	/* The text as typed in the refusal: a long number must not show as its low bits. */
	u32_t mv = 0;
	if (!num_whole32(argv[2], NUM_DEC, SCAP_CHRG_MAX_MV, &mv) || mv < SCAP_CHRG_MIN_MV) {
		printf("Supercap charging voltage[%s] should in the range of %u mV to %u mV\n",
		       argv[2], SCAP_CHRG_MIN_MV, SCAP_CHRG_MAX_MV);
		return -1;
	}
	int ret = ruk_ioctl_val(fd, RUK_IOC_SET_SCAP_VOL, mv);
	if (ret != 0)
		return driver_error(ret);
	return 0;
}
