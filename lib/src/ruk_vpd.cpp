/*
 * Vital product data in flash: the version-1 record (read only), the
 * version-2 record (read and written whole) and the serial-number area;
 * their validity rules, checksums and printouts. Text fields are printed only
 * up to their used width, whether or not a NUL comes earlier. Each card
 * access holds the card's lock; a card another program keeps gives -1 with
 * errno ETIME (the public calls: -ETIME) before anything is printed.
 */
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include "ruklib.h"
#include "ruk_errno_guard.h"
#include "ruk_guards.h"
#include "ruk_vpd.h"
#include "ruk_errno.h"
#include "ruk_flash_read.h"
#include "ruk_log.h"

using namespace ruk_internal;

// Both records are moved as raw struct images, so the struct layout is the flash layout: changing
// a field's size or place changes what is read, written and summed.
static constexpr size_t VPD_V1_LEN = sizeof(pelmora_vpd_t);
static constexpr size_t VPD_V2_LEN = sizeof(ruk_vpd_t);

// The guard nests: under a caller's hold of the same descriptor, as in ruk_vpd_print, it is a
// no-op, so this also works when called alone.
int ruk_internal::ruk_read_vpd(int fd, pelmora_vpd_t *vpd)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	ssize_t ret = ruk_internal::pflash_read_part(fd, reinterpret_cast<char *>(vpd), VPD_V1_LEN,
						     RUK_VPD_V1_FLASH_OFF);
	// A negative result and a short count both fail; vpd may then hold part of a record and must
	// not be used.
	if (ret != static_cast<ssize_t>(VPD_V1_LEN)) {
		// Logging may change errno, and the public callers turn errno into their result, so the
		// failed read's value is put back once the message is out.
		errno_kept kept;
		log_out("Unable to read vpd information, ret %d.\n", static_cast<int>(ret));
		return -1;
	}
	return 0;
}

int ruk_internal::ruk_read_vpd_v2(int fd, ruk_vpd_t *vpd)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	ssize_t ret = ruk_internal::pflash_read_part(fd, reinterpret_cast<char *>(vpd), VPD_V2_LEN,
						     RUK_VPD_V2_FLASH_OFF);
	if (ret != static_cast<ssize_t>(VPD_V2_LEN)) {
		errno_kept kept;
		log_out("Unable to read vpd information, ret %d.\n", static_cast<int>(ret));
		return -1;
	}
	return 0;
}

// The record is programmed exactly as given. Nothing here sets v_magic or v_checksum, so the
// caller fills both in first, the checksum last because it covers the fields before it.
int ruk_internal::ruk_write_vpd_v2(int fd, ruk_vpd_t *vpd)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	if (ruk_pflash_program(fd, reinterpret_cast<const char *>(vpd), VPD_V2_LEN,
			       RUK_VPD_V2_FLASH_OFF) != 0) {
		errno_kept kept;
		log_out("Unable to write vpd information.\n");
		return -1;
	}
	return 0;
}

/* The 18 bytes of the serial-number area as stored; 0 or -1. */
int ruk_internal::ruk_read_serial_number_raw(int fd, char *serial_num)
{
	// Cleared before the lock is tried, so a caller that gets -1 for a busy card finds zeros and
	// not old bytes.
	memset(serial_num, 0, RUK_SERIAL_AREA_LEN);
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	if (ruk_pflash_read(fd, serial_num, RUK_SERIAL_AREA_LEN, RUK_SERIAL_FLASH_OFF) !=
	    static_cast<ssize_t>(RUK_SERIAL_AREA_LEN))
		return -1;
	return 0;
}

/* Letters, digits and '-' stay; every other byte becomes a blank. */
void ruk_internal::ruk_filter_serial_number(char *serial_num)
{
	// The last byte is left out because it becomes the terminator: of the 18 stored bytes at most
	// 17 show. Erased bytes (0xFF) turn into blanks, which are not trimmed.
	for (u32_t i = 0; i < RUK_SERIAL_AREA_LEN - 1; i++) {
		unsigned char c = static_cast<unsigned char>(serial_num[i]);
		// Bytes above 0x7F are ruled out first, so the locale isalnum uses cannot let them
		// through.
		if (c > 0x7F || !(isalnum(c) || c == '-'))
			serial_num[i] = ' ';
	}
	serial_num[RUK_SERIAL_AREA_LEN - 1] = '\0';
}

// serial_num must have room for RUK_SERIAL_AREA_LEN bytes. It is filtered only after a full read;
// on failure its content is unfiltered.
int ruk_read_serial_number(int fd, char *serial_num)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	if (ruk_read_serial_number_raw(fd, serial_num) != 0)
		return fail_errno();
	ruk_filter_serial_number(serial_num);
	return 0;
}

int ruk_internal::ruk_vpd_is_valid(pelmora_vpd_t *vpd)
{
	// The length is stored low byte first, so 0x94, 0x00 means 148 bytes, while both IDs are
	// stored high byte first. The checksum plays no part in this test.
	return vpd->v_version == 1 && vpd->v_length[0] == 0x94 && vpd->v_length[1] == 0x00 &&
	       vpd->v_subsys_id[0] == (RUK_PCI_SUBSYS_ID >> 8) &&
	       vpd->v_subsys_id[1] == (RUK_PCI_SUBSYS_ID & 0xFF) &&
	       vpd->v_subsys_ven_id[0] == (RUK_PCI_SUBSYS_VENDOR_ID >> 8) &&
	       vpd->v_subsys_ven_id[1] == (RUK_PCI_SUBSYS_VENDOR_ID & 0xFF);
}

int ruk_internal::ruk_vpd_v2_is_valid(ruk_vpd_t *vpd)
{
	// Only the magic decides; a record with a wrong checksum still counts as valid, and the
	// printout reports the mismatch.
	return vpd->v_magic == RUK_VPD_MAGIC;
}

/* 256 minus the byte sum: 1 to 256, never 0. */
static u32_t checksum_of(const u8_t *bytes, size_t n)
{
	// The sum is kept modulo 256, and sum plus result is 256. Bytes 0x94 and 0x80 add up to 0x114,
	// kept as 0x14 (20), which gives 236.
	u32_t sum = 0;
	for (size_t i = 0; i < n; i++)
		sum = (sum + bytes[i]) & 0xFF;
	return 256 - sum;
}

u32_t ruk_internal::vpd_calc_checksum(pelmora_vpd_t *vpd)
{
	const u8_t *raw = reinterpret_cast<const u8_t *>(vpd);
	size_t first = offsetof(pelmora_vpd_t, v_id_tag);
	size_t last = offsetof(pelmora_vpd_t, v_rv_length);
	// Both ends are included, hence the + 1: the sum runs from v_id_tag through the byte at
	// v_rv_length.
	return checksum_of(raw + first, last - first + 1);
}

u32_t ruk_internal::vpd_v2_calc_checksum(ruk_vpd_t *vpd)
{
	// The sum stops just before v_checksum, so storing the result does not alter it.
	return checksum_of(reinterpret_cast<const u8_t *>(vpd), offsetof(ruk_vpd_t, v_checksum));
}

/* A stored text field, cut at its used width. */
namespace {

// The width must not exceed 255, as buf also needs the terminator and nothing checks it. The field
// need not end in a NUL; one inside it ends the printed text earlier.
struct vpd_text {
	char buf[256];
	vpd_text(const char *field, size_t width)
	{
		memcpy(buf, field, width);
		buf[width] = '\0';
	}
};

}  // namespace

// Bytes 0x12, 0x34 give 0x1234 here and 0x3412 in le16.
static u32_t be16(const u8_t b[2]) { return b[0] * 256u + b[1]; }
static u32_t le16(const u8_t b[2]) { return b[0] + b[1] * 256u; }

static void print_key(const char key[2], u8_t length)
{
	// The temporary lives until the end of the full expression, so buf stays valid throughout the
	// log_out call.
	log_out("Key\t\t\t: %s\n", vpd_text(key, 2).buf);
	log_out("Key Length\t\t: %u\n", length);
}

// The value is cut at width, the size of the field, and not at the stored length, which is only
// printed; a corrupt length therefore cannot cause a read past the field.
static void print_keyword(const char key[2], u8_t length, const char *value, size_t width)
{
	print_key(key, length);
	log_out("Value\t\t\t: %s\n", vpd_text(value, width).buf);
}

// Prints whatever it is given without a validity test, and shows the stored and calculated
// checksums side by side without judging them.
void ruk_vpd_record_print(pelmora_vpd_t *vpd)
{
	log_out("VPD Version\t\t: %u\n", vpd->v_version);
	log_out("VPD Size\t\t: %u bytes\n", le16(vpd->v_length));
	log_out("WWN\t\t\t: ");
	for (u8_t b : vpd->v_wwn)
		log_out("%02X ", b);
	log_out("\n");
	log_out("Subsytem ID\t\t: 0x%X\n", be16(vpd->v_subsys_id));
	log_out("Subsytem Vendor ID\t: 0x%X\n", be16(vpd->v_subsys_ven_id));
	log_out("Product ID Tag\t\t: 0x%X\n", vpd->v_id_tag);
	log_out("Product ID Length\t: %u\n", le16(vpd->v_id_length));
	log_out("Product ID\t\t: %s\n", vpd_text(vpd->v_id, sizeof(vpd->v_id)).buf);
	log_out("VPD-R Tag\t\t: 0x%X\n", vpd->v_ro_tag);
	log_out("VPD-RO Length \t\t: %u\n", le16(vpd->v_ro_length));
	print_keyword(vpd->v_pn_key, vpd->v_pn_length, vpd->v_pn, sizeof(vpd->v_pn));
	print_keyword(vpd->v_ec_key, vpd->v_ec_length, vpd->v_ec, sizeof(vpd->v_ec));
	print_keyword(vpd->v_sn_key, vpd->v_sn_length, vpd->v_sn, sizeof(vpd->v_sn));
	print_keyword(vpd->v_mn_key, vpd->v_mn_length, vpd->v_mn, sizeof(vpd->v_mn));
	print_key(vpd->v_rv_key, vpd->v_rv_length);
	log_out("Stored Checksum\t\t: 0x%X\n", vpd->v_checksum);
	log_out("Calculated Checksum\t: 0x%X\n", vpd_calc_checksum(vpd));
	log_out("VPD End Tag\t\t: 0x%X\n", vpd->v_end_tag);
}

/* Used widths of the version-2 text fields. */
enum {
	// Each width must stay within its struct field, since vpd_text copies that many bytes whatever
	// the text holds.
	VPD_ID_WIDTH = 48,
	VPD_PN_WIDTH = 19,
	VPD_EC_WIDTH = 2,
	VPD_SN_WIDTH = 18,
	VPD_MN_WIDTH = 26,
	VPD_BN_WIDTH = 8,
	VPD_WWN_WIDTH = 8,
};

void ruk_vpd_v2_record_print(ruk_vpd_t *vpd)
{
	log_out("VPD Version\t\t: %u.%u\n", vpd->v_vpd_major, vpd->v_vpd_minor);
	log_out("VPD Size\t\t: %u bytes\n", vpd->v_vpd_size);
	log_out("Board Rev\t\t: %u.%u\n", vpd->v_board_major, vpd->v_board_minor);
	log_out("WWN\t\t\t: ");
	for (int i = 0; i < VPD_WWN_WIDTH; i++)
		log_out("%02x ", vpd->v_wwn[i]);
	log_out("\n");
	log_out("Subsytem ID\t\t: 0x%X\n", vpd->v_subsys_id);
	log_out("Subsytem Vendor ID\t: 0x%X\n", vpd->v_subsys_ven_id);
	log_out("Product ID\t\t: %s\n", vpd_text(vpd->v_id, VPD_ID_WIDTH).buf);
	log_out("Part Number\t\t: %s\n", vpd_text(vpd->v_pn, VPD_PN_WIDTH).buf);
	log_out("Engg Change\t\t: %s\n", vpd_text(vpd->v_ec, VPD_EC_WIDTH).buf);
	log_out("Serial Number\t\t: %s\n", vpd_text(vpd->v_sn, VPD_SN_WIDTH).buf);
	log_out("Manufacturer's Name\t: %s\n", vpd_text(vpd->v_mn, VPD_MN_WIDTH).buf);
	log_out("Batch\t\t\t: %s\n", vpd_text(vpd->v_bn, VPD_BN_WIDTH).buf);
	u32_t calc = vpd_v2_calc_checksum(vpd);
	// On a mismatch the stored value comes first, then the calculated one.
	if (calc == vpd->v_checksum)
		log_out("Checksum\t\t: Good\n");
	else
		log_out("Checksum\t\t: Failed (0x%X|0x%X)\n", vpd->v_checksum, calc);
}

int ruk_vpd_print(int fd)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	pelmora_vpd_t vpd;
	if (ruk_read_vpd(fd, &vpd) != 0)
		return fail_errno();
	ruk_vpd_record_print(&vpd);
	return 0;
}

int ruk_vpd_v2_print(int fd)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	ruk_vpd_t vpd;
	if (ruk_read_vpd_v2(fd, &vpd) != 0)
		return fail_errno();
	// The read worked but the magic is missing: this gets its own result code, distinct from the
	// errno-based failures above.
	if (!ruk_vpd_v2_is_valid(&vpd)) {
		log_err("VPD not programmed\n");
		return RUK_VPD_NOT_PROGRAMMED;
	}
	ruk_vpd_v2_record_print(&vpd);
	return 0;
}
