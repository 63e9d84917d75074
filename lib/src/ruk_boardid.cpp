/*
 * Board identification and VPD programming. The board revision comes from
 * the version-2 VPD record, else from the version-1 part number, else from
 * the serial-number prefix; ruk_request_boardid asks the operator (the
 * board question, ruk_board_question.cpp). Version-2 records are built from
 * scratch (never merged with what flash held) from a version-1 record, from
 * defaults, or from key=value arguments. Each operation reads and writes
 * under one hold of the card's lock; a card another program keeps gives
 * -ETIME and no message. Field values are checked whole before
 * the card is touched: a number that is not one, a text longer than its
 * field, or a field given twice or not at all is refused, so no record is
 * written with a made-up revision or WWN.
 */
#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <array>
#include <memory>
#include <new>
#include <string>
#include "ruk_numarg.h"
#include "ruklib.h"
#include "ruk_board_question.h"
#include "ruk_errno_guard.h"
#include "ruk_guards.h"
#include "ruk_vpd.h"
#include "ruk_errno.h"
#include "ruk_log.h"

using namespace ruk_internal;

struct board_rev {
	const char *list_text;
	u32_t major;
	u32_t minor;
	const char *dflt_pn;  /* 19 characters */
	const char *dflt_ec;  /* 2 characters */
};

/* Selection number i + 1 in the operator's list is row i. */
static constexpr board_rev g_boards[] = {
	{"1 - RUK1 Rev 3      - Non-DIMM, Half Height Board", 1, 2, "KQ3TE51730LH-PM2v01", "03"},
	{"2 - RUK1 Rev 4      - Non-DIMM, Full Height Board", 2, 0, "KQ3TE51740LH-PM2v04", "04"},
	{"3 - RUK1 Plus Rev 1 - DIMM based, Full Height Board", 3, 0, "KQ3TE51730FH-PM2v01", "01"},
	{"4 - RUK1 Plus Rev 2 - DIMM based, Full Height Board", 3, 1, "KQ3TE51730FH-PM2v02", "02"},
	{"5 - RUK1 Plus Rev 3 - DIMM based, Full Height Board", 3, 2, "KQ3TE51730FH-PM2v03", "03"},
};
static constexpr int NR_BOARDS = sizeof(g_boards) / sizeof(g_boards[0]);

static constexpr size_t PN_LEN = 19;
static constexpr size_t EC_LEN = 2;
static constexpr size_t SN_LEN = 18;
static constexpr size_t BN_LEN = 8;
static constexpr size_t WWN_LEN = 8;
static constexpr size_t SERIAL_TEXT_LEN = RUK_SERIAL_AREA_LEN - 1;

static constexpr bool pn_lengths_ok()
{
	for (const board_rev &b : g_boards)
		if (std::char_traits<char>::length(b.dflt_pn) != PN_LEN ||
		    std::char_traits<char>::length(b.dflt_ec) != EC_LEN)
			return false;
	return true;
}
static_assert(pn_lengths_ok(), "default part numbers are 19 characters");

/* Version-1 part numbers that name a revision by themselves. */
struct pn_rule {
	const char *pn;
	int major;
	int minor;
};
static constexpr pn_rule g_pn_rules[] = {
	{"KQ3TE51730FH-PM2v03", 3, 2},
	{"KQ3TE51740LH-PM2v04", 2, 0},
	{"KQ3TE51730LH-PM2v01", 1, 2},
};

/* Serial-number prefixes, longest first where one contains another. */
struct sn_rule {
	const char *prefix;
	int major;
	int minor;
};
static constexpr sn_rule g_sn_rules[] = {
	{"ruk1pr2", 3, 1},
	{"ruk1p", 3, 0},
	{"QLM20101018", 2, 0},
};

/*
 * A board data read that failed is not a board without data: it gives the
 * failed call's negated errno (-ETIME for a card another program keeps),
 * and only data that was read and names no revision gives
 * RUK_BOARD_UNKNOWN.
 */
int ruk_read_board_id(int fd, int *major, int *minor)
{
	/* The three sources are read as one view of the board data. */
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	ruk_vpd_t v2;
	if (ruk_read_vpd_v2(fd, &v2) != 0) {
		{
			errno_kept kept;
			log_err("Failed to read VPD Data!\n");
		}
		return fail_errno();
	}
	if (ruk_vpd_v2_is_valid(&v2)) {
		*major = v2.v_board_major;
		*minor = v2.v_board_minor;
		return 0;
	}

	pelmora_vpd_t v1;
	if (ruk_read_vpd(fd, &v1) != 0) {
		{
			errno_kept kept;
			log_err("Failed to read VPD V1 Data!\n");
		}
		return fail_errno();
	}
	for (const pn_rule &r : g_pn_rules) {
		if (memcmp(v1.v_pn, r.pn, PN_LEN) == 0) {
			*major = r.major;
			*minor = r.minor;
			return 0;
		}
	}

	char sn[RUK_SERIAL_AREA_LEN];
	if (ruk_read_serial_number_raw(fd, sn) != 0) {
		{
			errno_kept kept;
			log_err("Unable to read serial number.\n");
		}
		return fail_errno();
	}
	bool erased = true;
	for (size_t i = 0; i < SERIAL_TEXT_LEN; i++)
		erased = erased && static_cast<u8_t>(sn[i]) == 0xFF;
	if (erased) {
		log_err("Serial number not programmed. Cannot determine board id!\n");
		return RUK_BOARD_UNKNOWN;
	}
	ruk_filter_serial_number(sn);
	for (const sn_rule &r : g_sn_rules) {
		if (strncmp(sn, r.prefix, strlen(r.prefix)) == 0) {
			*major = r.major;
			*minor = r.minor;
			return 0;
		}
	}
	return RUK_BOARD_UNKNOWN;
}

int ruk_get_board_id(int fd, int *major, int *minor)
{
	int ret = ruk_read_board_id(fd, major, minor);
	return ret == RUK_BOARD_UNKNOWN ? fail_with(ENODATA) : ret;
}

/* The VPD conversion's board question: the table's rows and "none". */
static constexpr auto g_board_choices = [] {
	std::array<board_choice, NR_BOARDS> rows{};
	for (int i = 0; i < NR_BOARDS; i++)
		rows[i] = {g_boards[i].list_text, static_cast<int>(g_boards[i].major),
			   static_cast<int>(g_boards[i].minor)};
	return rows;
}();
static constexpr board_question g_vpd_question = {
	g_board_choices.data(), g_board_choices.size(), "0 - Non of the above",
	"Board type not supported for VPD update"};

int ruk_request_boardid(int *major, int *minor)
{
	/* No board picked: the operator called it off. */
	if (ask_board(&g_vpd_question, major, minor) != 0)
		return fail_with(ECANCELED);
	return 0;
}

static void put_text(char *field, size_t width, const char *text)
{
	size_t n = strnlen(text, width);
	memset(field, 0, width);
	memcpy(field, text, n);
}

void ruk_internal::ruk_vpd_set_constants(ruk_vpd_t *vpd)
{
	memset(vpd, 0, sizeof(*vpd));
	vpd->v_magic = RUK_VPD_MAGIC;
	vpd->v_vpd_major = 2;
	vpd->v_vpd_minor = 0;
	vpd->v_vpd_size = sizeof(ruk_vpd_t);
	vpd->v_subsys_id = RUK_PCI_SUBSYS_ID;
	vpd->v_subsys_ven_id = RUK_PCI_SUBSYS_VENDOR_ID;
	put_text(vpd->v_id, sizeof(vpd->v_id), "Tolvane Rukstore - PCIe NVRAM");
	put_text(vpd->v_mn, sizeof(vpd->v_mn), "TOLVANE SEMICONDUCTORS INC");
}

void ruk_internal::vpd_v1_to_v2(ruk_vpd_t *vpd_v2, pelmora_vpd_t *vpd)
{
	memcpy(vpd_v2->v_wwn, vpd->v_wwn, WWN_LEN);
	memcpy(vpd_v2->v_pn, vpd->v_pn, PN_LEN);
	memcpy(vpd_v2->v_ec, vpd->v_ec, EC_LEN);
	memcpy(vpd_v2->v_sn, vpd->v_sn, SN_LEN);
}

void ruk_internal::get_dflt_vpd_v2(ruk_vpd_t *vpd, char *sn, u32_t major, u32_t minor)
{
	for (const board_rev &b : g_boards) {
		if (b.major == major && b.minor == minor) {
			memcpy(vpd->v_pn, b.dflt_pn, PN_LEN);
			memcpy(vpd->v_ec, b.dflt_ec, EC_LEN);
			put_text(vpd->v_sn, SN_LEN, sn);
			return;
		}
	}
	assert(!"Bug, major/minor invalid");
	abort();
}

/* The 8 characters after the first three of a serial that holds "QLM". */
int ruk_internal::get_batch_nr(char *serial_nr, char *batch)
{
	if (strstr(serial_nr, "QLM") == nullptr)
		return -1;
	size_t len = strlen(serial_nr);
	if (len < 3 + BN_LEN)
		return -1;
	memcpy(batch, serial_nr + 3, BN_LEN);
	batch[BN_LEN] = '\0';
	return 0;
}

int ruk_convert_vpd(int fd)
{
	std::unique_ptr<ruk_vpd_t> v2(new (std::nothrow) ruk_vpd_t);
	if (!v2)
		return fail_with(ENOMEM);
	/* From the first read to the write, so the record written matches what was read. */
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	/* A record that could not be read may be valid: never written over on a guess. */
	if (ruk_read_vpd_v2(fd, v2.get()) != 0)
		return fail_errno();
	if (ruk_vpd_v2_is_valid(v2.get()))
		return 0;

	std::unique_ptr<pelmora_vpd_t> v1(new (std::nothrow) pelmora_vpd_t);
	if (!v1)
		return fail_with(ENOMEM);
	if (ruk_read_vpd(fd, v1.get()) != 0) {
		{
			errno_kept kept;
			log_out("Failed to read vpd\n");
		}
		return fail_errno();
	}

	/* A serial number that could not be read is never programmed as a made-up one. */
	char serial[RUK_SERIAL_AREA_LEN];
	int ret = ruk_read_serial_number(fd, serial);
	if (ret != 0) {
		log_out("Unable to read serial number.\n");
		return fail_with(-ret);
	}
	const char *sn = serial;
	log_out("SN: %s\n", serial);

	/* The operator is asked only about a board whose data names no revision. */
	int major = 0, minor = 0;
	int known = ruk_read_board_id(fd, &major, &minor);
	if (known == RUK_BOARD_UNKNOWN)
		known = ruk_request_boardid(&major, &minor);
	if (known < 0)
		return known;

	ruk_vpd_set_constants(v2.get());
	v2->v_board_major = static_cast<u8_t>(major);
	v2->v_board_minor = static_cast<u8_t>(minor);
	if (ruk_vpd_is_valid(v1.get())) {
		log_out("vpd is valid\n");
		vpd_v1_to_v2(v2.get(), v1.get());
	} else {
		log_out("vpd not valid\n");
		get_dflt_vpd_v2(v2.get(), const_cast<char *>(sn), static_cast<u32_t>(major),
				static_cast<u32_t>(minor));
	}
	char batch[BN_LEN + 1];
	if (get_batch_nr(const_cast<char *>(sn), batch) == 0)
		memcpy(v2->v_bn, batch, BN_LEN);

	v2->v_checksum = vpd_v2_calc_checksum(v2.get());
	ruk_vpd_v2_record_print(v2.get());
	return ruk_internal::public_result(ruk_write_vpd_v2(fd, v2.get()));
}

ruk_vpd_field_t ruk_internal::vpd_get_arg(char *arg)
{
	char key[256];
	size_t n = 0;
	while (arg[n] != '\0' && arg[n] != '=') {
		if (n == sizeof(key) - 1)
			return RUK_VPD_FIELD_INVALID;
		key[n] = arg[n];
		n++;
	}
	if (arg[n] != '=')
		return RUK_VPD_FIELD_INVALID;
	key[n] = '\0';

	static constexpr struct {
		const char *key;
		ruk_vpd_field_t field;
	} keys[] = {
		{"PN", RUK_VPD_FIELD_PN}, {"SN", RUK_VPD_FIELD_SN}, {"WWN", RUK_VPD_FIELD_WWN},
		{"BOARDV", RUK_VPD_FIELD_BOARDV}, {"BN", RUK_VPD_FIELD_BN},
	};
	for (const auto &k : keys)
		if (strcasecmp(key, k.key) == 0)
			return k.field;
	return RUK_VPD_FIELD_INVALID;
}

/*
 * BOARDV is "major.minor", two decimal numbers of 0 to 255 (each is one
 * byte of the record); anything else names no revision and is refused
 * rather than guessed at.
 */
static int program_boardv(ruk_vpd_t *vpd, const char *value)
{
	uint64_t major = 0, minor = 0;
	const char *dot = num_lead(value, NUM_DEC, UINT64_MAX, &major);
	if (dot == nullptr || *dot != '.' || !num_whole(dot + 1, NUM_DEC, UINT64_MAX, &minor)) {
		log_err("Board version (%s) is not of the form <major.minor>\n", value);
		return -1;
	}
	if (major > UINT8_MAX || minor > UINT8_MAX) {
		log_err("Board version (%s) is out of range (0.0 to 255.255)\n", value);
		return -1;
	}
	vpd->v_board_major = static_cast<u8_t>(major);
	vpd->v_board_minor = static_cast<u8_t>(minor);
	return 0;
}

/* A text field of the record: refused when empty or wider than the field. */
static int program_text(char *field, size_t width, const char *name, const char *value)
{
	size_t n = strlen(value);
	if (n == 0 || n > width) {
		log_err("%s (%s) is not of 1 to %u characters\n", name, value,
			static_cast<unsigned>(width));
		return -1;
	}
	put_text(field, width, value);
	return 0;
}

int ruk_internal::vpd_program_field(ruk_vpd_t *vpd, ruk_vpd_field_t field, char *value)
{
	switch (field) {
	case RUK_VPD_FIELD_SN:
		return program_text(vpd->v_sn, SN_LEN, "Serial number", value);
	case RUK_VPD_FIELD_PN:
		if (strlen(value) != PN_LEN) {
			log_err("Part number (%s) is not of expected length(%u)\n", value,
				static_cast<unsigned>(PN_LEN));
			return -1;
		}
		memcpy(vpd->v_pn, value, PN_LEN);
		memcpy(vpd->v_ec, value + PN_LEN - EC_LEN, EC_LEN);
		return 0;
	case RUK_VPD_FIELD_WWN: {
		/* Eight bytes: at most 16 hexadecimal digits, 0x allowed. */
		uint64_t wwn = 0;
		if (!num_whole(value, NUM_HEX, UINT64_MAX, &wwn)) {
			log_err("WWN (%s) is not a hexadecimal number of at most 64 bits\n",
				value);
			return -1;
		}
		for (size_t i = 0; i < WWN_LEN; i++)
			vpd->v_wwn[i] = static_cast<u8_t>(wwn >> (8 * (WWN_LEN - 1 - i)));
		return 0;
	}
	case RUK_VPD_FIELD_BOARDV:
		return program_boardv(vpd, value);
	case RUK_VPD_FIELD_BN:
		if (program_text(vpd->v_bn, BN_LEN, "Batch number", value) != 0)
			return -1;
		vpd->v_bn[BN_LEN] = '\0';
		return 0;
	default:
		return -1;
	}
}

/*
 * Every argument is looked at, and each of the five fields must come
 * exactly once: a field given twice would silently lose one value and a
 * missing one would be written as zero. With no field twice, five or more
 * arguments name all five, so a missing field shows as too few arguments.
 */
int ruk_prog_vpd(int fd, int argc, char **argv)
{
	ruk_vpd_t vpd;
	ruk_vpd_set_constants(&vpd);

	bool seen[RUK_VPD_FIELD_MAX] = {};
	for (int i = 0; i < argc; i++) {
		ruk_vpd_field_t field = vpd_get_arg(argv[i]);
		if (field == RUK_VPD_FIELD_INVALID || field >= RUK_VPD_FIELD_MAX) {
			log_err("Invalid argument: %s\n", argv[i]);
			return fail_with(EINVAL);
		}
		if (seen[field]) {
			log_err("Field given twice: %s\n", argv[i]);
			return fail_with(EINVAL);
		}
		seen[field] = true;
		if (vpd_program_field(&vpd, field, strchr(argv[i], '=') + 1) != 0)
			return fail_with(EINVAL);
	}
	if (argc < RUK_VPD_FIELD_MAX) {
		log_err("Not enough arguments\n");
		return fail_with(EINVAL);
	}
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	vpd.v_checksum = vpd_v2_calc_checksum(&vpd);
	ruk_vpd_v2_record_print(&vpd);
	return ruk_internal::public_result(ruk_write_vpd_v2(fd, &vpd));
}
