/*
 * VPD records without a card: checksums, validity rules, both printouts and
 * the field programming used by prog_vpd.
 */
#include <string.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ruk_vpd.h"

using namespace ruk_internal;

namespace {

/* A valid version-1 record as the factory writes it. */
pelmora_vpd_t make_v1()
{
	pelmora_vpd_t v;
	// Clearing the whole record first makes every byte not set below a zero, and the checksums
	// worked by hand in the tests depend on that.
	memset(&v, 0, sizeof(v));
	v.v_version = 1;
	// The length is little-endian: 0x94 in the first byte reads as 148, the size the printout
	// shows. The validity test moves 0x94 to the second byte and expects a refusal.
	v.v_length[0] = 0x94;
	const u8_t wwn[8] = {0x50, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xA7};
	memcpy(v.v_wwn, wwn, 8);
	// Unlike the length, both subsystem numbers are stored high byte first: 0x81, 0x80 prints as
	// 0x8180.
	v.v_subsys_id[0] = 0x81;
	v.v_subsys_id[1] = 0x80;
	v.v_subsys_ven_id[0] = RUK_PCI_SUBSYS_VENDOR_ID >> 8;
	v.v_subsys_ven_id[1] = RUK_PCI_SUBSYS_VENDOR_ID & 0xFF;
	v.v_id_tag = 0x82;
	v.v_id_length[0] = 48;
	memcpy(v.v_id, "Product", 7);
	v.v_ro_tag = 0x90;
	v.v_ro_length[0] = 82;
	memcpy(v.v_pn_key, "PN", 2);
	v.v_pn_length = 19;
	memcpy(v.v_pn, "KQ3TE51740LH-PM2v04", 19);
	memcpy(v.v_ec_key, "EC", 2);
	v.v_ec_length = 2;
	memcpy(v.v_ec, "04", 2);
	memcpy(v.v_sn_key, "SN", 2);
	v.v_sn_length = 18;
	// Only 17 characters are copied for a stated length of 18. The last byte stays NUL from the
	// memset, so the printed value ends after 17 characters although the key length prints as 18.
	memcpy(v.v_sn, "QLM20101018000123", 17);
	memcpy(v.v_mn_key, "MN", 2);
	v.v_mn_length = 26;
	memcpy(v.v_mn, "TOLVANE SEMICONDUCTORS INC", 26);
	memcpy(v.v_rv_key, "RV", 2);
	v.v_rv_length = 1;
	v.v_end_tag = 0x78;
	return v;
}

/* Byte sum modulo 256 of a range of a record. */
template <typename T> unsigned sum_bytes(const T &rec, size_t from, size_t to)
{
	const u8_t *p = reinterpret_cast<const u8_t *>(&rec);
	unsigned s = 0;
	// The end is exclusive: a call with 15 and 149 adds bytes 15 to 148.
	for (size_t i = from; i < to; i++)
		s += p[i];
	return s & 0xFF;
}

// Takes a plain function pointer, so the lambdas passed in must capture nothing; the record
// reaches them through arg instead.
std::string capture_stdout(void (*print)(void *), void *arg)
{
	testing::internal::CaptureStdout();
	print(arg);
	return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(VpdChecksum, VersionOneCoversIdTagToRvLengthAndNeverGivesZero)
{
	pelmora_vpd_t v = make_v1();
	u32_t calc = vpd_calc_checksum(&v);
	/* Worked by hand: bytes 15..148 of the factory record sum to 0x17FA,
	   and 0x06 more makes a multiple of 256. */
	EXPECT_EQ(calc, 0x06u);
	// The same rule without a worked number: range plus checksum is a multiple of 256, here 0x17FA
	// + 0x06 = 0x1800.
	EXPECT_EQ((sum_bytes(v, 15, 149) + calc) & 0xFF, 0u);

	/* Bytes outside 15..148 do not count. */
	v.v_version = 9;
	// The stored checksum lies outside the range it protects, so changing it must not change the
	// result.
	v.v_checksum = 0x33;
	v.v_end_tag = 0;
	EXPECT_EQ(vpd_calc_checksum(&v), calc);

	/* A range that sums to 0 gives 256, not 0. */
	v.v_mn[0] = static_cast<char>(v.v_mn[0] + (256 - sum_bytes(v, 15, 149)));
	// The range summed to 0xFA modulo 256, so the line above adds 6 to the first v_mn byte (0x54
	// becomes 0x5A) and the remainder is now 0. The result is 256 less the remainder, not reduced
	// again, hence 256.
	EXPECT_EQ(vpd_calc_checksum(&v), 256u);
}

TEST(VpdChecksum, VersionTwoCoversEverythingBeforeTheChecksum)
{
	ruk_vpd_t v;
	ruk_vpd_set_constants(&v);
	u32_t calc = vpd_v2_calc_checksum(&v);
	// The range stops at byte 1020 of the 1024, where the four bytes of the checksum begin.
	EXPECT_EQ((sum_bytes(v, 0, 1020) + calc) & 0xFF, 0u);
	v.v_checksum = 0x12345678;
	EXPECT_EQ(vpd_v2_calc_checksum(&v), calc);

	/* Bytes 0..1019 summing to a multiple of 256 give 256, not 0. */
	v.v_rsvd2[507] = static_cast<u8_t>(v.v_rsvd2[507] + (256 - sum_bytes(v, 0, 1020)));
	// Without a remainder of exactly 0 the next check would not reach the edge case, so the test
	// stops here if the adjustment missed. The cast may wrap the byte, which does no harm to a sum
	// taken modulo 256.
	ASSERT_EQ(sum_bytes(v, 0, 1020), 0u);
	EXPECT_EQ(vpd_v2_calc_checksum(&v), 256u);
}

TEST(VpdValidity, VersionOneRules)
{
	struct validity_case {
		const char *name;
		// Changes one aspect of a good record, so a refusal can be put down to that change alone.
		void (*mutate)(pelmora_vpd_t &);
		int valid;
	};
	const std::vector<validity_case> cases = {
		{"factory record", [](pelmora_vpd_t &) {}, 1},
		{"checksum and tags ignored", [](pelmora_vpd_t &v) { v.v_checksum = 1; v.v_id_tag = 0; }, 1},
		{"version 2", [](pelmora_vpd_t &v) { v.v_version = 2; }, 0},
		{"length big-endian", [](pelmora_vpd_t &v) { v.v_length[0] = 0; v.v_length[1] = 0x94; }, 0},
		{"subsystem swapped", [](pelmora_vpd_t &v) { v.v_subsys_id[0] = 0x80; v.v_subsys_id[1] = 0x81; }, 0},
		{"other vendor", [](pelmora_vpd_t &v) { v.v_subsys_ven_id[1] ^= 1; }, 0},
		{"erased flash", [](pelmora_vpd_t &v) { memset(&v, 0xFF, sizeof(v)); }, 0},
	};
	for (const auto &c : cases) {
		// Each case gets a new record; otherwise the changes of earlier rows would pile up and
		// hide which rule refused it.
		pelmora_vpd_t v = make_v1();
		c.mutate(v);
		EXPECT_EQ(ruk_vpd_is_valid(&v), c.valid) << c.name;
	}
}

TEST(VpdValidity, VersionTwoOnlyLooksAtTheMagic)
{
	ruk_vpd_t v;
	memset(&v, 0x5A, sizeof(v));
	EXPECT_EQ(ruk_vpd_v2_is_valid(&v), 0);
	// Only the magic changes. Version, size and checksum still hold the 0x5A filler, so a result
	// of 1 means none of them can cause a refusal.
	v.v_magic = RUK_VPD_MAGIC;
	EXPECT_EQ(ruk_vpd_v2_is_valid(&v), 1);
	memset(&v, 0xFF, sizeof(v));
	EXPECT_EQ(ruk_vpd_v2_is_valid(&v), 0);
}

TEST(VpdPrint, VersionOneLineByLine)
{
	pelmora_vpd_t v = make_v1();
	v.v_checksum = 0x06;                 /* the factory record's */
	memset(v.v_id, 'I', sizeof(v.v_id));  /* no NUL: exactly 48 characters print */
	v.v_pn[5] = '\0';                    /* an early NUL ends the value */
	/* Worked by hand: the changed bytes bring the sum to 0x2294, whose
	   checksum is 0x6C. */
	const std::string want_sums = "Stored Checksum\t\t: 0x6\nCalculated Checksum\t: 0x6C\n";
	std::string out = capture_stdout([](void *p) { ruk_vpd_record_print(static_cast<pelmora_vpd_t *>(p)); }, &v);
	// The key length prints as stored, so it stays 19 although the NUL cuts the value to five
	// characters. The WWN is in upper-case hex with a blank after each byte; version 2 prints it
	// in lower case.
	EXPECT_EQ(out, "VPD Version\t\t: 1\n"
		       "VPD Size\t\t: 148 bytes\n"
		       "WWN\t\t\t: 50 01 02 03 04 05 06 A7 \n"
		       "Subsytem ID\t\t: 0x8180\n"
		       "Subsytem Vendor ID\t: 0x1D2A\n"
		       "Product ID Tag\t\t: 0x82\n"
		       "Product ID Length\t: 48\n"
		       "Product ID\t\t: " + std::string(48, 'I') + "\n"
		       "VPD-R Tag\t\t: 0x90\n"
		       "VPD-RO Length \t\t: 82\n"
		       "Key\t\t\t: PN\nKey Length\t\t: 19\nValue\t\t\t: KQ3TE\n"
		       "Key\t\t\t: EC\nKey Length\t\t: 2\nValue\t\t\t: 04\n"
		       "Key\t\t\t: SN\nKey Length\t\t: 18\nValue\t\t\t: QLM20101018000123\n"
		       "Key\t\t\t: MN\nKey Length\t\t: 26\nValue\t\t\t: TOLVANE SEMICONDUCTORS INC\n"
		       "Key\t\t\t: RV\nKey Length\t\t: 1\n" + want_sums +
		       "VPD End Tag\t\t: 0x78\n");
}

TEST(VpdPrint, VersionOneStoredZeroBesideCalculated256)
{
	pelmora_vpd_t v = make_v1();
	v.v_mn[0] = static_cast<char>(v.v_mn[0] + (256 - sum_bytes(v, 15, 149)));
	v.v_checksum = 0;
	std::string out = capture_stdout([](void *p) { ruk_vpd_record_print(static_cast<pelmora_vpd_t *>(p)); }, &v);
	// The two values agree modulo 256 but are printed as they are, 0x0 beside 0x100. This printout
	// gives no verdict of its own.
	EXPECT_NE(out.find("Stored Checksum\t\t: 0x0\nCalculated Checksum\t: 0x100\n"), std::string::npos);
}

TEST(VpdPrint, VersionTwoAndItsChecksumLines)
{
	ruk_vpd_t v;
	ruk_vpd_set_constants(&v);
	v.v_board_major = 3;
	v.v_board_minor = 2;
	memcpy(v.v_pn, "KQ3TE51730FH-PM2v03", 19);
	memcpy(v.v_ec, "03", 2);
	memcpy(v.v_sn, "ruk1p000000000042", 17);
	memcpy(v.v_bn, "20101018", 8);
	v.v_wwn[6] = 0x11;
	v.v_wwn[7] = 0xAB;
	/* Worked by hand: the bytes before the checksum sum to 0x2104. */
	v.v_checksum = 0xFC;
	// 0x2104 + 0xFC = 0x2200. Asserting it first means a change to the constants shows up here,
	// and not as a puzzling "Failed" line in the printout below.
	ASSERT_EQ(vpd_v2_calc_checksum(&v), 0xFCu);
	auto print = [](void *p) { ruk_vpd_v2_record_print(static_cast<ruk_vpd_t *>(p)); };
	// Everything but the verdict line is shared by the good and the failed printout, as the
	// checksum is the only thing changed between them.
	const std::string head =
		"VPD Version\t\t: 2.0\n"
		"VPD Size\t\t: 1024 bytes\n"
		"Board Rev\t\t: 3.2\n"
		"WWN\t\t\t: 00 00 00 00 00 00 11 ab \n"
		"Subsytem ID\t\t: 0x8180\n"
		"Subsytem Vendor ID\t: 0x1D2A\n"
		"Product ID\t\t: Tolvane Rukstore - PCIe NVRAM\n"
		"Part Number\t\t: KQ3TE51730FH-PM2v03\n"
		"Engg Change\t\t: 03\n"
		"Serial Number\t\t: ruk1p000000000042\n"
		"Manufacturer's Name\t: TOLVANE SEMICONDUCTORS INC\n"
		"Batch\t\t\t: 20101018\n";
	EXPECT_EQ(capture_stdout(print, &v), head + "Checksum\t\t: Good\n");

	// One more than the calculated value; the failure line names the stored value first, then the
	// calculated one.
	v.v_checksum = 0xFD;
	EXPECT_EQ(capture_stdout(print, &v), head + "Checksum\t\t: Failed (0xFD|0xFC)\n");

	/* Bytes 0..1019 summing to a multiple of 256 need a stored 256. */
	v.v_rsvd2[400] = static_cast<u8_t>(v.v_rsvd2[400] + (256 - sum_bytes(v, 0, 1020)));
	// The remainder was 0x04, so 0xFC is added to a reserved byte, which has no line in the
	// printout.
	ASSERT_EQ(sum_bytes(v, 0, 1020), 0u);
	// The verdict compares whole values, not remainders: a stored 0 fails against 256, and only a
	// stored 256 is good.
	v.v_checksum = 0;
	EXPECT_NE(capture_stdout(print, &v).find("Checksum\t\t: Failed (0x0|0x100)\n"), std::string::npos);
	v.v_checksum = 256;
	EXPECT_NE(capture_stdout(print, &v).find("Checksum\t\t: Good\n"), std::string::npos);
}

TEST(VpdFields, KeysAnyCaseNeedAnEqualsSign)
{
	// The key ends at the first equals sign, so "SN=a=b" is still SN, and an empty value is no
	// matter for this step ("sn=" is accepted). A key must match in full: "PNX" is not PN. The
	// 300-character key checks that an overlong one is simply invalid.
	const std::vector<std::pair<std::string, ruk_vpd_field_t>> cases = {
		{"PN=x", RUK_VPD_FIELD_PN}, {"pn=x", RUK_VPD_FIELD_PN}, {"sn=", RUK_VPD_FIELD_SN},
		{"Wwn=1", RUK_VPD_FIELD_WWN}, {"boardv=3.2", RUK_VPD_FIELD_BOARDV},
		{"bN=1", RUK_VPD_FIELD_BN}, {"PN", RUK_VPD_FIELD_INVALID},
		{"PNX=1", RUK_VPD_FIELD_INVALID}, {"=1", RUK_VPD_FIELD_INVALID},
		{std::string(300, 'K') + "=1", RUK_VPD_FIELD_INVALID},
		{"SN=a=b", RUK_VPD_FIELD_SN},
	};
	// The pair is copied, which gives the call a writable string and leaves the table untouched.
	for (auto [arg, field] : cases)
		EXPECT_EQ(vpd_get_arg(arg.data()), field) << arg;
}

TEST(VpdFields, ProgrammingEachField)
{
	ruk_vpd_t v;
	ruk_vpd_set_constants(&v);

	char wwn1[] = "1";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_WWN, wwn1), 0);
	// The number is stored high byte first and filled with zeros on the left, so "1" ends up in
	// the last byte.
	const u8_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
	EXPECT_EQ(memcmp(v.v_wwn, one, 8), 0);
	char wwn_full[] = "0xFFFFFFFFFFFFFFFF";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_WWN, wwn_full), 0);
	const u8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
	EXPECT_EQ(memcmp(v.v_wwn, ones, 8), 0);

	char pn[] = "KQ3TE51730FH-PM2v02";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_PN, pn), 0);
	EXPECT_EQ(std::string(v.v_pn, 20), std::string("KQ3TE51730FH-PM2v02") + '\0');
	// Programming the part number also sets v_ec from its last two characters: "...v02" gives
	// "02". The two fields cannot drift apart this way.
	EXPECT_EQ(std::string(v.v_ec, 3), std::string("02") + '\0');
	// One character too few (18) and one too many (20).
	for (const char *bad : {"KQ3TE51730FH-PM2v0", "KQ3TE51730FH-PM2v031"}) {
		std::string s = bad;
		testing::internal::CaptureStderr();
		EXPECT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_PN, s.data()), -1);
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
			  "Part number (" + s + ") is not of expected length(19)\n");
	}

	char sn_full[] = "ABCDEFGHIJKLMNOPQR";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_SN, sn_full), 0);
	// All 18 characters are used and the byte after them is still NUL.
	EXPECT_EQ(std::string(v.v_sn, 19), std::string("ABCDEFGHIJKLMNOPQR") + '\0');
	char sn_short[] = "Z";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_SN, sn_short), 0);
	// A short serial must clear what the longer one left behind; without that the field would read
	// "ZBCDEF..." instead of "Z" and 17 NULs.
	EXPECT_EQ(std::string(v.v_sn, 18), std::string("Z") + std::string(17, '\0'));

	char bn[] = "12345678";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_BN, bn), 0);
	EXPECT_EQ(std::string(v.v_bn, 9), std::string("12345678") + '\0');

	char boardv[] = "3.2";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_BOARDV, boardv), 0);
	EXPECT_EQ(v.v_board_major, 3);
	EXPECT_EQ(v.v_board_minor, 2);
	// Each half is held in one byte, so 255 is the highest that fits; 256 is refused in the table
	// of bad values further down.
	char boardv_top[] = "255.255";
	ASSERT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_BOARDV, boardv_top), 0);
	EXPECT_EQ(v.v_board_major, 255);
	EXPECT_EQ(v.v_board_minor, 255);

	// The value is a good batch number, so the refusal can only come from the field.
	EXPECT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_MAX, bn), -1);
	EXPECT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_INVALID, bn), -1);
}

/* A board version needs both numbers; anything else names no revision. */
TEST(VpdFields, BoardVersionWithoutMajorAndMinorIsRefused)
{
	// Includes forms a lenient number parser would take: a leading blank, a minus sign, and text
	// after the second number ("3.2x", "3.2.7").
	for (const char *bad : {"3", "", "3.", ".2", "3.2.7", "a.b", "3.2x", "-3.2", "3.-2", " 3.2"}) {
		ruk_vpd_t v;
		ruk_vpd_set_constants(&v);
		std::string s = bad;
		testing::internal::CaptureStderr();
		EXPECT_EQ(vpd_program_field(&v, RUK_VPD_FIELD_BOARDV, s.data()), -1) << bad;
		// The expected text is built from s after the call, so this also fails if the parsing
		// alters the caller's string.
		EXPECT_EQ(testing::internal::GetCapturedStderr(),
			  "Board version (" + s + ") is not of the form <major.minor>\n");
		// Zero is what the constants set. A major number stored before the minor was checked, such
		// as the 3 of "3.2x", would show here.
		EXPECT_EQ(v.v_board_major, 0);
	}
}

TEST(VpdBatch, TakenAfterTheFirstThreeCharactersWhereverQlmIs)
{
	// Room for the eight characters of a batch number and a NUL.
	char batch[9] = "unset";
	char sn1[] = "QLM20101018000123";
	ASSERT_EQ(get_batch_nr(sn1, batch), 0);
	EXPECT_STREQ(batch, "20101018");
	char sn2[] = "ABCDEQLM123456789";
	ASSERT_EQ(get_batch_nr(sn2, batch), 0);
	// The eight characters start at offset 3 wherever QLM stands: skipping "ABC" gives "DEQLM123",
	// not the digits after QLM.
	EXPECT_STREQ(batch, "DEQLM123");
	char sn3[] = "ruk1pr2000000042 ";
	// The earlier calls filled the buffer, so it is reset to show that a failure leaves it alone.
	strcpy(batch, "unset");
	EXPECT_EQ(get_batch_nr(sn3, batch), -1);
	EXPECT_STREQ(batch, "unset");
	char invalid[] = "Invalid-Serial";
	EXPECT_EQ(get_batch_nr(invalid, batch), -1);
	char short_qlm[] = "QLM1";  /* too short to hold a batch number */
	EXPECT_EQ(get_batch_nr(short_qlm, batch), -1);
}

TEST(VpdConstants, FreshRecordHoldsOnlyTheProductConstants)
{
	ruk_vpd_t v;
	// A filler other than zero exposes any checked field that the call forgets to set.
	memset(&v, 0xEE, sizeof(v));
	ruk_vpd_set_constants(&v);
	EXPECT_EQ(v.v_magic, RUK_VPD_MAGIC);
	EXPECT_EQ(v.v_vpd_major, 2);
	EXPECT_EQ(v.v_vpd_minor, 0);
	EXPECT_EQ(v.v_vpd_size, 1024);
	EXPECT_EQ(v.v_subsys_id, 0x8180);
	EXPECT_EQ(v.v_subsys_ven_id, RUK_PCI_SUBSYS_VENDOR_ID);
	EXPECT_EQ(std::string(v.v_id, 30), std::string("Tolvane Rukstore - PCIe NVRAM") + '\0');
	EXPECT_EQ(std::string(v.v_mn, 27), std::string("TOLVANE SEMICONDUCTORS INC") + '\0');
	EXPECT_EQ(v.v_board_major, 0);
	// The constants do not include a checksum. The calculation gives 256 rather than 0, so a fresh
	// record does not pass as good until its checksum is stored.
	EXPECT_EQ(v.v_checksum, 0u);
	EXPECT_EQ(v.v_wwn[0], 0);
}

/* A value that does not fit its field, or is not a number, is refused and the record kept. */
struct bad_field_row {
	ruk_vpd_field_t field;
	const char *value;
	const char *message;
};

// Some rows aim at silent conversions: the first WWN has 17 hex digits, one more than 64 bits
// hold; strtoull would turn "-1" into all ones; and 4294967298 is 2^32 + 2, which would wrap to a
// harmless-looking 2 in 32 bits.
static const bad_field_row g_bad_fields[] = {
	{RUK_VPD_FIELD_WWN, "0x123456789ABCDEF01",
	 "WWN (0x123456789ABCDEF01) is not a hexadecimal number of at most 64 bits\n"},
	{RUK_VPD_FIELD_WWN, "zz", "WWN (zz) is not a hexadecimal number of at most 64 bits\n"},
	{RUK_VPD_FIELD_WWN, "12g", "WWN (12g) is not a hexadecimal number of at most 64 bits\n"},
	{RUK_VPD_FIELD_WWN, "", "WWN () is not a hexadecimal number of at most 64 bits\n"},
	{RUK_VPD_FIELD_WWN, "-1", "WWN (-1) is not a hexadecimal number of at most 64 bits\n"},
	{RUK_VPD_FIELD_BOARDV, "256.0", "Board version (256.0) is out of range (0.0 to 255.255)\n"},
	{RUK_VPD_FIELD_BOARDV, "3.4294967298",
	 "Board version (3.4294967298) is out of range (0.0 to 255.255)\n"},
	{RUK_VPD_FIELD_SN, "ABCDEFGHIJKLMNOPQRS",
	 "Serial number (ABCDEFGHIJKLMNOPQRS) is not of 1 to 18 characters\n"},
	{RUK_VPD_FIELD_SN, "", "Serial number () is not of 1 to 18 characters\n"},
	{RUK_VPD_FIELD_BN, "123456789", "Batch number (123456789) is not of 1 to 8 characters\n"},
	{RUK_VPD_FIELD_BN, "", "Batch number () is not of 1 to 8 characters\n"},
};

TEST(VpdFields, ValuesThatDoNotFitTheirFieldAreRefused)
{
	for (const bad_field_row &r : g_bad_fields) {
		ruk_vpd_t v;
		ruk_vpd_set_constants(&v);
		ruk_vpd_t before = v;
		std::string s = r.value;
		testing::internal::CaptureStderr();
		EXPECT_EQ(vpd_program_field(&v, r.field, s.data()), -1) << r.value;
		EXPECT_EQ(testing::internal::GetCapturedStderr(), r.message);
		// Comparing the whole record also catches a half-done change, such as major 3 stored
		// before the minor of "3.4294967298" is refused.
		EXPECT_EQ(memcmp(&v, &before, sizeof(v)), 0) << r.value;
	}
}
