/*
 * Board data records built from field values (see board_data.h). Fields are
 * rows naming a member of the include/ record and how its value is written:
 * text (NUL padded), numbers in the record's byte order, a world-wide name
 * (hexadecimal, most significant byte first) or a board revision M.N. The
 * texts a new record starts from are the ones the factory programs.
 */
#include "card/board_data.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/str_cat.h"
#include "base/value_text.h"

namespace {

// Name, flash offset and length of each area; board_areas and find_board_area hand out this table
// itself, not copies.
constexpr board_area areas[] = {
	{"v2", RUK_VPD_V2_FLASH_OFF, sizeof(ruk_vpd_t)},
	{"v1", RUK_VPD_V1_FLASH_OFF, sizeof(pelmora_vpd_t)},
	{"serial", RUK_SERIAL_FLASH_OFF, RUK_SERIAL_AREA_LEN},
};

// The healthy card: board revision 3.2, its part number and engineering
// change level (its serial number is the one the card is made with).
constexpr const char *dflt_id = "Tolvane Rukstore - PCIe NVRAM";
constexpr const char *dflt_mn = "TOLVANE SEMICONDUCTORS INC";
constexpr const char *dflt_pn = "KQ3TE51730FH-PM2v03";
constexpr const char *dflt_ec = "03";
constexpr const char *dflt_bn = "24110012";
// Kept as a number; put_number stores it most significant byte first, so the record begins with 50
// 01 D2.
constexpr u64_t dflt_wwn = 0x5001D2A000000123;
constexpr u8_t dflt_board_major = 3, dflt_board_minor = 2;
constexpr size_t wwn_len = 8;

// PCI VPD tags and keywords of the version-1 record.
constexpr u8_t vpd_id_tag = 0x82, vpd_ro_tag = 0x90, vpd_end_tag = 0x78;

// Selects the branch in store() that parses the value and writes the bytes.
enum class form : u8_t {
	text,      // characters, NUL padded to the field's size
	num_le,    // unsigned, least significant byte first
	num_be,    // unsigned, most significant byte first
	wwn,       // hexadecimal world-wide name, 8 bytes, most significant first
	revision,  // M.N into two bytes
};

// One settable field: offset and size are in bytes from the start of the record, and store()
// checks text and number values against the size.
struct field_row {
	const char *name;
	size_t offset;
	size_t size;
	form how;
};

// Takes offset and size from the member itself, so a row follows a change to the record's layout.
#define ROW(T, name, member, how) field_row{name, offsetof(T, member), sizeof(T::member), how}

// The board row spans two bytes from v_board_major, so v_board_minor must directly follow it in
// the record. The record's own version and size have no row and cannot be assigned.
constexpr field_row v2_rows[] = {
	field_row{"board", offsetof(ruk_vpd_t, v_board_major), 2, form::revision},
	ROW(ruk_vpd_t, "pn", v_pn, form::text),
	ROW(ruk_vpd_t, "ec", v_ec, form::text),
	ROW(ruk_vpd_t, "sn", v_sn, form::text),
	ROW(ruk_vpd_t, "bn", v_bn, form::text),
	field_row{"wwn", offsetof(ruk_vpd_t, v_wwn), wwn_len, form::wwn},
	ROW(ruk_vpd_t, "id", v_id, form::text),
	ROW(ruk_vpd_t, "mn", v_mn, form::text),
	ROW(ruk_vpd_t, "subsys", v_subsys_id, form::num_le),
	ROW(ruk_vpd_t, "subsys_ven", v_subsys_ven_id, form::num_le),
	ROW(ruk_vpd_t, "magic", v_magic, form::num_le),
	ROW(ruk_vpd_t, "checksum", v_checksum, form::num_le),
};

// The subsystem ids are big-endian here but little-endian in version 2. Tags, keywords and their
// lengths have no row, so an assignment cannot break the record's structure through them.
constexpr field_row v1_rows[] = {
	ROW(pelmora_vpd_t, "version", v_version, form::num_le),
	ROW(pelmora_vpd_t, "length", v_length, form::num_le),
	ROW(pelmora_vpd_t, "wwn", v_wwn, form::wwn),
	ROW(pelmora_vpd_t, "subsys", v_subsys_id, form::num_be),
	ROW(pelmora_vpd_t, "subsys_ven", v_subsys_ven_id, form::num_be),
	ROW(pelmora_vpd_t, "id", v_id, form::text),
	ROW(pelmora_vpd_t, "pn", v_pn, form::text),
	ROW(pelmora_vpd_t, "ec", v_ec, form::text),
	ROW(pelmora_vpd_t, "sn", v_sn, form::text),
	ROW(pelmora_vpd_t, "mn", v_mn, form::text),
	ROW(pelmora_vpd_t, "checksum", v_checksum, form::num_le),
};

#undef ROW

// Shifts rather than copies, so the result does not depend on the host's byte order: 0x1234 in two
// bytes gives 34 12, or 12 34 when big-endian. SIZE must be at most 8, and higher bytes of V that
// do not fit are dropped.
void put_number(u8_t *p, size_t size, u64_t v, bool big_endian)
{
	for (size_t i = 0; i < size; i++)
		p[big_endian ? size - 1 - i : i] = static_cast<u8_t>(v >> (8 * i));
}

// Clears the whole field first, so nothing of a longer old text remains. Text that fills the field
// has no terminating NUL, and longer text is cut.
void put_text(u8_t *p, size_t size, std::string_view text)
{
	std::memset(p, 0, size);
	std::memcpy(p, text.data(), std::min(size, text.size()));
}

// The digits are hexadecimal with or without 0x, so the prefix is removed and put back for
// parse_u64. The digit check also refuses a second 0x, and the limit of 16 digits keeps the value
// within 64 bits.
bool parse_wwn(std::string_view text, u64_t &v)
{
	if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
		text.remove_prefix(2);
	return !text.empty() && text.size() <= 2 * wwn_len &&
	       text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos &&
	       parse_u64(cat("0x", text), v);
}

bool parse_revision(std::string_view text, u64_t &major, u64_t &minor)
{
	size_t dot = text.find('.');
	return dot != std::string_view::npos && parse_u64(text.substr(0, dot), major) &&
	       parse_u64(text.substr(dot + 1), minor) && major <= 0xFF && minor <= 0xFF;
}

// Parses and checks the value before touching the record, so a refused value leaves the field as
// it was.
bool store(const field_row &f, u8_t *rec, std::string_view value, std::string &err)
{
	u8_t *p = rec + f.offset;
	u64_t v, minor;
	switch (f.how) {
	case form::text: {
		std::string bytes;
		if (!unescape_text(value, bytes)) {
			err = cat("bad escape in '", value, "' (use \\xHH or \\\\)");
			return false;
		}
		// The length is measured after unescaping: \xff counts as one byte, not four.
		if (bytes.size() > f.size) {
			err = cat("text '", value, "' is longer than ", std::to_string(f.size), " bytes");
			return false;
		}
		put_text(p, f.size, bytes);
		return true;
	}
	case form::num_le:
	case form::num_be:
		// The size test guards the shift, as shifting a 64-bit value by 64 is undefined. For a
		// two-byte field 0xFFFF passes, while 0x10000 >> 16 leaves 1 and is refused.
		if (!parse_u64(value, v) || (f.size < 8 && v >> (8 * f.size) != 0)) {
			err = cat("'", value, "' is not a number of ", std::to_string(f.size), " bytes");
			return false;
		}
		put_number(p, f.size, v, f.how == form::num_be);
		return true;
	case form::wwn:
		if (!parse_wwn(value, v)) {
			err = cat("'", value, "' is not a world-wide name of up to 16 hex digits");
			return false;
		}
		// A short name is filled with leading zeros: 123 ends in the bytes 01 23.
		put_number(p, wwn_len, v, true);
		return true;
	case form::revision:
		if (!parse_revision(value, v, minor)) {
			err = cat("'", value, "' is not a board revision M.N (0-255 each)");
			return false;
		}
		p[0] = static_cast<u8_t>(v);
		p[1] = static_cast<u8_t>(minor);
		return true;
	}
	return false;
}

// Splits at the first equals sign, so the value may contain others. CHECKSUM_GIVEN is set but
// never cleared, so one flag can serve a series of assignments.
bool assign(std::span<const field_row> rows, u8_t *rec, std::string_view assignment,
	    bool &checksum_given, std::string &err)
{
	size_t eq = assignment.find('=');
	if (eq == std::string_view::npos) {
		err = cat("'", assignment, "' is not FIELD=VALUE");
		return false;
	}
	std::string_view name = assignment.substr(0, eq);
	for (const field_row &f : rows) {
		if (name != f.name)
			continue;
		if (!store(f, rec, assignment.substr(eq + 1), err)) {
			err = cat(name, ": ", err);
			return false;
		}
		checksum_given = checksum_given || name == "checksum";
		return true;
	}
	err = cat("no field '", name, "'");
	return false;
}

std::string names(std::span<const field_row> rows)
{
	std::string out;
	for (const field_row &f : rows)
		out += cat(out.empty() ? "" : ", ", f.name);
	return out;
}

// Sum modulo 256 of the bytes from FIRST up to, but not including, END.
u8_t byte_sum(const void *p, size_t first, size_t end)
{
	u8_t sum = 0;
	for (size_t i = first; i < end; i++)
		sum = static_cast<u8_t>(sum + static_cast<const u8_t *>(p)[i]);
	return sum;
}

// A version-1 keyword: two letters, then the length of its data.
void put_keyword(char *key, u8_t &length, const char *letters, size_t data_len)
{
	// Copies the two letters without a NUL. The length is a single byte, so DATA_LEN must not
	// exceed 255.
	std::memcpy(key, letters, 2);
	length = static_cast<u8_t>(data_len);
}

}  // namespace

std::span<const board_area> board_areas()
{
	return areas;
}

// The name must match exactly; an unknown one gives nullptr. The result points into the static
// table and is not to be freed.
const board_area *find_board_area(std::string_view name)
{
	for (const board_area &a : areas)
		if (name == a.name)
			return &a;
	return nullptr;
}

// Covers the bytes before v_checksum, so it must be computed after they are final. A byte sum of
// 0x30 gives 0xD0.
u32_t board_v2_checksum(const ruk_vpd_t &v)
{
	return 256u - byte_sum(&v, 0, offsetof(ruk_vpd_t, v_checksum));
}

// Starts at the id tag, so bytes before it do not affect the result. The cast turns 0x100 into 0
// when the sum is 0, so the covered bytes plus the checksum always add up to 0 modulo 256.
u8_t board_v1_checksum(const pelmora_vpd_t &v)
{
	return static_cast<u8_t>(0x100 - byte_sum(&v, offsetof(pelmora_vpd_t, v_id_tag),
						  offsetof(pelmora_vpd_t, v_checksum)));
}

// A serial number longer than v_sn is cut to the field without an error.
ruk_vpd_t board_default_v2(std::string_view sn)
{
	ruk_vpd_t v;
	// Bytes not set below must be zero, as those before v_checksum count in the checksum.
	std::memset(&v, 0, sizeof v);
	v.v_magic = RUK_VPD_MAGIC;
	v.v_vpd_major = 2;
	v.v_vpd_minor = 0;
	v.v_vpd_size = sizeof v;
	v.v_board_major = dflt_board_major;
	v.v_board_minor = dflt_board_minor;
	v.v_subsys_id = RUK_PCI_SUBSYS_ID;
	v.v_subsys_ven_id = RUK_PCI_SUBSYS_VENDOR_ID;
	auto text = [](char *field, size_t size, const char *t) {
		put_text(reinterpret_cast<u8_t *>(field), size, t);
	};
	text(v.v_id, sizeof v.v_id, dflt_id);
	text(v.v_pn, sizeof v.v_pn, dflt_pn);
	text(v.v_ec, sizeof v.v_ec, dflt_ec);
	put_text(reinterpret_cast<u8_t *>(v.v_sn), sizeof v.v_sn, sn);
	text(v.v_mn, sizeof v.v_mn, dflt_mn);
	text(v.v_bn, sizeof v.v_bn, dflt_bn);
	put_number(v.v_wwn, wwn_len, dflt_wwn, true);
	// Last, because it sums the fields filled in above.
	v.v_checksum = board_v2_checksum(v);
	return v;
}

pelmora_vpd_t board_default_v1(std::string_view sn)
{
	pelmora_vpd_t v;
	std::memset(&v, 0, sizeof v);
	v.v_version = 1;
	// Counts from v_wwn to the end of the record, leaving out what comes before it.
	put_number(v.v_length, 2, sizeof v - offsetof(pelmora_vpd_t, v_wwn), false);
	put_number(v.v_wwn, wwn_len, dflt_wwn, true);
	put_number(v.v_subsys_id, 2, RUK_PCI_SUBSYS_ID, true);
	put_number(v.v_subsys_ven_id, 2, RUK_PCI_SUBSYS_VENDOR_ID, true);
	v.v_id_tag = vpd_id_tag;
	put_number(v.v_id_length, 2, sizeof v.v_id, false);
	put_text(reinterpret_cast<u8_t *>(v.v_id), sizeof v.v_id, dflt_id);
	v.v_ro_tag = vpd_ro_tag;
	// Spans the keywords from PN up to the end tag, so it includes each keyword's letters and
	// length byte as well as its data.
	put_number(v.v_ro_length, 2,
		   offsetof(pelmora_vpd_t, v_end_tag) - offsetof(pelmora_vpd_t, v_pn_key), false);
	put_keyword(v.v_pn_key, v.v_pn_length, "PN", sizeof v.v_pn);
	put_text(reinterpret_cast<u8_t *>(v.v_pn), sizeof v.v_pn, dflt_pn);
	put_keyword(v.v_ec_key, v.v_ec_length, "EC", sizeof v.v_ec);
	put_text(reinterpret_cast<u8_t *>(v.v_ec), sizeof v.v_ec, dflt_ec);
	put_keyword(v.v_sn_key, v.v_sn_length, "SN", sizeof v.v_sn);
	put_text(reinterpret_cast<u8_t *>(v.v_sn), sizeof v.v_sn, sn);
	put_keyword(v.v_mn_key, v.v_mn_length, "MN", sizeof v.v_mn);
	put_text(reinterpret_cast<u8_t *>(v.v_mn), sizeof v.v_mn, dflt_mn);
	// The data of RV is the checksum itself, filled in at the end.
	put_keyword(v.v_rv_key, v.v_rv_length, "RV", sizeof v.v_checksum);
	v.v_end_tag = vpd_end_tag;
	// Tags, lengths and keywords are in the sum too, so they must all be in place by now.
	v.v_checksum = board_v1_checksum(v);
	return v;
}

// Text longer than the area is cut; shorter text is filled up with 0xFF, with no NUL between.
std::string board_default_serial(std::string_view sn)
{
	// The text as it is: unlike `board serial`, no \xHH escapes.
	std::string area(sn.substr(0, RUK_SERIAL_AREA_LEN));
	area.resize(RUK_SERIAL_AREA_LEN, '\xff');
	return area;
}

bool board_serial_valid(std::string_view text, std::string &err)
{
	if (text.empty()) {
		err = "the serial number is empty";
		return false;
	}
	// Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
	// unsigned they fail the second.
	for (char c : text)
		if (c < 0x20 || c > 0x7E) {
			err = cat("serial number '",
				  escape_text(reinterpret_cast<const u8_t *>(text.data()), text.size()),
				  "' holds characters that are not printable ASCII");
			return false;
		}
	// Checked after the characters, so this message can show the text without escaping it.
	if (text.size() > RUK_SERIAL_AREA_LEN) {
		err = cat("serial number '", text, "' is longer than ",
			  std::to_string(RUK_SERIAL_AREA_LEN), " characters");
		return false;
	}
	return true;
}

// Changes one field in place and does not recompute the checksum; CHECKSUM_GIVEN tells the caller
// whether one was assigned explicitly.
bool board_set_v2(ruk_vpd_t &v, std::string_view assignment, bool &checksum_given,
		  std::string &err)
{
	return assign(v2_rows, reinterpret_cast<u8_t *>(&v), assignment, checksum_given, err);
}

bool board_set_v1(pelmora_vpd_t &v, std::string_view assignment, bool &checksum_given,
		  std::string &err)
{
	return assign(v1_rows, reinterpret_cast<u8_t *>(&v), assignment, checksum_given, err);
}

std::string board_v2_field_names()
{
	return names(v2_rows);
}

std::string board_v1_field_names()
{
	return names(v1_rows);
}

// Refuses text that is too long, where board_default_serial cuts it. AREA is left alone on
// failure, and an empty text gives an area full of 0xFF.
bool board_serial_area(std::string_view text, std::string &area, std::string &err)
{
	std::string bytes;
	if (!unescape_text(text, bytes)) {
		err = cat("bad escape in '", text, "' (use \\xHH or \\\\)");
		return false;
	}
	if (bytes.size() > RUK_SERIAL_AREA_LEN) {
		err = cat("serial number '", text, "' is longer than ",
			  std::to_string(RUK_SERIAL_AREA_LEN), " bytes");
		return false;
	}
	// The length check above keeps this subtraction from wrapping around.
	area = bytes + std::string(RUK_SERIAL_AREA_LEN - bytes.size(), '\xff');
	return true;
}
