/*
 * The field tables and their text forms: names, ranges, escapes, lists and
 * bit-fields as `ruksim show` and `ruksim set` use them.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "base/value_text.h"
#include "card/card_create.h"
#include "card/field_text.h"
#include "card/fields.h"

namespace {

// Tests the tables that describe the card's records and the text commands built on them. show and
// assign wrap show_state and assign_state for a card held in memory, so no card folder is needed.
// The layout tests use use_of to count which bytes the rows of a table claim, then remove rows one
// at a time to prove that the checks notice. The remaining tests cover names, ranges, escapes and
// list growth as a user would type them.
std::string show(const card_state &card, std::vector<std::string> names)
{
	std::string out, err;
	EXPECT_TRUE(show_state(card, names, out, err)) << err;
	return out;
}

bool assign(card_state &card, const char *text, std::string *err_out = nullptr)
{
	std::string err;
	bool ok = assign_state(card, text, err);
	// Passed on for accepted text as well, so the caller's string never keeps an older message.
	if (err_out)
		*err_out = err;
	return ok;
}

}  // namespace

TEST(FieldsTest, BitFieldWidthsComeFromTheRecords)
{
	const list_desc *errblks = find_list("errblks");
	ASSERT_NE(errblks, nullptr);
	// The two widths add up to 32, so both fields share one word.
	EXPECT_EQ(find_field(errblks->fields, "e_blk_size")->bits, 24u);
	EXPECT_EQ(find_field(errblks->fields, "e_err_op")->bits, 8u);
	const list_desc *thermal = find_list("thermal");
	EXPECT_EQ(find_field(thermal->fields, "rt_avg_temp")->bits, 8u);
	EXPECT_EQ(find_field(thermal->fields, "rt_max_temp")->bits, 7u);
	EXPECT_EQ(find_field(thermal->fields, "rt_min_ts")->bits, 5u);
}

// Bytes of a record some row holds, and bytes two rows hold, by a map of
// the record's bytes; bit-fields count by their widths.
struct byte_use {
	size_t held = 0;
	size_t twice = 0;
};

byte_use use_of(std::span<const field_desc> rows, size_t size)
{
	std::vector<int> owners(size, 0);
	byte_use u;
	size_t bits = 0;
	for (const field_desc &f : rows) {
		// A bit-field row is counted by width and not by offset, as several can share a byte; the
		// total is turned into bytes at the end, so 24 + 8 bits make 4.
		if (f.kind == field_kind::bits) {
			bits += f.bits;
			continue;
		}
		for (size_t i = 0; i < size_t{f.size} * f.count; i++) {
			size_t at = f.offset + i;
			// A row may reach past the record's size. The map grows to take it, so that such bytes
			// are counted as held.
			if (at >= owners.size())
				owners.resize(at + 1, 0);
			// True only for the second row that claims a byte, so a byte claimed three times still
			// counts once.
			if (owners[at]++ == 1)
				u.twice++;
		}
	}
	for (int o : owners)
		u.held += o > 0;
	u.held += bits / 8;
	return u;
}

TEST(FieldsTest, EveryRecordByteIsInOneRow)
{
	std::span<const record_desc> all = card_record_table();
	EXPECT_TRUE(records_filled(all, sizeof(card_records), alignof(card_records)));
	size_t sparse = 0;
	for (const record_desc &r : all) {
		SCOPED_TRACE(r.name);
		if (r.sparse) {
			sparse++;
			continue;
		}
		byte_use u = use_of(r.fields, r.size);
		EXPECT_EQ(u.twice, 0u);
		EXPECT_EQ(u.held, r.held);
		// Allows four bytes beyond the record's own size, which use_of counts when a row lies past
		// its end.
		EXPECT_LE(u.held + r.unlisted, r.size + sizeof(u32_t))
			<< "more than write_ready beside";
	}
	EXPECT_EQ(sparse, 1u) << "only the charger lists some elements only";
	// The records without padding: their rows hold every byte.
	for (const char *name : {"info", "backup", "events", "validity", "attr", "scap", "alert",
				 "control", "aio", "ssd", "counters", "flash"}) {
		const record_desc *r = find_record(name);
		ASSERT_NE(r, nullptr) << name;
		EXPECT_EQ(r->held + r->unlisted, r->size) << name;
	}
	for (const list_desc &l : card_list_table()) {
		SCOPED_TRACE(l.name);
		EXPECT_TRUE(list_filled(l));
		byte_use u = use_of(l.fields, l.size);
		EXPECT_EQ(u.twice, 0u);
		EXPECT_EQ(u.held, l.size);
	}
}

TEST(FieldsTest, TheLayoutChecksFindAMissingRow)
{
	std::span<const record_desc> all = card_record_table();
	for (size_t gone = 0; gone < all.size(); gone++) {
		std::vector<record_desc> fewer;
		for (size_t i = 0; i < all.size(); i++)
			if (i != gone)
				fewer.push_back(all[i]);
		EXPECT_FALSE(records_filled(fewer, sizeof(card_records), alignof(card_records)))
			<< "without " << all[gone].name;
	}
	for (const record_desc &r : all) {
		// A sparse record leaves elements out on purpose, so a missing row proves nothing there.
		if (r.sparse)
			continue;
		for (size_t gone = 0; gone < r.fields.size(); gone++) {
			std::vector<field_desc> rows(r.fields.begin(), r.fields.end());
			rows.erase(rows.begin() + static_cast<long>(gone));
			record_desc fewer = r;
			// The descriptor only refers to the rows, so the vector has to outlive every use of
			// it.
			fewer.fields = rows;
			EXPECT_FALSE(record_complete(fewer))
				<< r.name << " without " << r.fields[gone].name;
			std::vector<record_desc> others(all.begin(), all.end());
			// The loop variable is a reference into the table, so its distance from the start is
			// its index. A copy would break this.
			others[static_cast<size_t>(&r - all.data())] = fewer;
			EXPECT_FALSE(records_filled(others, sizeof(card_records),
						    alignof(card_records)))
				<< r.name << " without " << r.fields[gone].name;
		}
	}
	for (const list_desc &l : card_list_table()) {
		for (size_t gone = 0; gone < l.fields.size(); gone++) {
			std::vector<field_desc> rows(l.fields.begin(), l.fields.end());
			rows.erase(rows.begin() + static_cast<long>(gone));
			list_desc fewer = l;
			fewer.fields = rows;
			EXPECT_FALSE(list_filled(fewer))
				<< l.name << " without " << l.fields[gone].name;
		}
	}
}

TEST(FieldsTest, ShowsFieldsArraysAndLists)
{
	card_state card;
	card_defaults(card);
	EXPECT_EQ(show(card, {"info.r_sn"}), "info.r_sn=RK2411000123\n");
	EXPECT_EQ(show(card, {"backup.b_start_time[2]"}), "backup.b_start_time[2]=6\n");
	// A record's name alone prints all its fields, one per line.
	EXPECT_EQ(show(card, {"drv"}), "drv.r_drv_major=1\ndrv.r_drv_minor=2\ndrv.r_drv_bugfix=3\n");
	EXPECT_EQ(show(card, {"thermal.count"}), "thermal.count=3\n");
	EXPECT_EQ(show(card, {"thermal[0].rt_time"}), "thermal[0].rt_time=3600\n");
	EXPECT_EQ(show(card, {"info.r_sc_trim_vout", "status.write_ready"}),
		  "info.r_sc_trim_vout=25\nstatus.write_ready=1\n");
}

TEST(FieldsTest, UnknownNamesAreRefused)
{
	card_state card;
	card_defaults(card);
	std::string out, err;
	// Besides unknown names these are indexes past the end of a list of three and of an array, an
	// empty field name, and an index on a record that is not a list.
	for (const char *name : {"nosuch", "info.nosuch", "thermal[9]", "backup.b_start_time[4]",
				 "info.", "info[0]"}) {
		EXPECT_FALSE(show_state(card, std::vector<std::string>{name}, out, err)) << name;
	}
}

TEST(FieldsTest, SetChecksRangeByWidthAndSign)
{
	card_state card{};
	EXPECT_TRUE(assign(card, "info.r_eeprom_ver=255"));
	EXPECT_FALSE(assign(card, "info.r_eeprom_ver=256"));
	EXPECT_TRUE(assign(card, "info.r_flags=0xFFFFFFFF"));
	EXPECT_FALSE(assign(card, "info.r_flags=0x100000000"));
	EXPECT_TRUE(assign(card, "info.r_sc_trim_vout=-2147483648"));
	EXPECT_FALSE(assign(card, "info.r_sc_trim_vout=2147483648"));
	EXPECT_FALSE(assign(card, "info.r_flags=12abc"));
	EXPECT_FALSE(assign(card, "info.r_flags="));
	// Each field keeps the last value that was accepted: the refused 256 has not turned into 0,
	// nor has the refused text cleared the flags.
	EXPECT_EQ(card.rec.info.r_eeprom_ver, 255);
	EXPECT_EQ(card.rec.info.r_flags, 0xFFFFFFFFu);
	EXPECT_EQ(card.rec.info.r_sc_trim_vout, INT32_MIN);
}

TEST(FieldsTest, TextTakesEscapesAndMustFit)
{
	card_state card{};
	ASSERT_TRUE(assign(card, "info.r_sn=ABC\\xff\\xff"));
	// Six bytes are compared so that the NUL after the text is checked too. Printing turns the two
	// 0xff bytes back into escapes.
	EXPECT_EQ(std::string(card.rec.info.r_sn, 6), std::string("ABC\xff\xff\0", 6));
	EXPECT_EQ(show(card, {"info.r_sn"}), "info.r_sn=ABC\\xff\\xff\n");
	// Eight characters are accepted and nine are not.
	EXPECT_TRUE(assign(card, "info.r_ssd_fw_ver=12345678"));
	EXPECT_FALSE(assign(card, "info.r_ssd_fw_ver=123456789"));
	EXPECT_FALSE(assign(card, "info.r_sn=bad\\q"));
	ASSERT_TRUE(assign(card, "info.r_sn=a\\\\b"));
	EXPECT_STREQ(card.rec.info.r_sn, "a\\b");
}

TEST(FieldsTest, ListsGrowByAppendAndCount)
{
	card_state card{};
	EXPECT_FALSE(assign(card, "errblks[1].e_qword_off=1"));  // not next in line
	// Assigning to the index just past the end appends an element; on an empty list that is only
	// index 0. The later assignments change the same element.
	ASSERT_TRUE(assign(card, "errblks[0].e_qword_off=0x100"));
	ASSERT_TRUE(assign(card, "errblks[0].e_blk_size=0xFFFFFF"));
	// 0xFFFFFF is the most that 24 bits hold, and one more is refused instead of spilling into the
	// 8-bit field beside it.
	EXPECT_FALSE(assign(card, "errblks[0].e_blk_size=0x1000000"));
	ASSERT_TRUE(assign(card, "errblks[0].e_err_op=2"));
	ASSERT_EQ(card.err_blocks.size(), 1u);
	EXPECT_EQ(card.err_blocks[0].e_blk_size, 0xFFFFFFu);
	EXPECT_EQ(card.err_blocks[0].e_err_op, 2u);
	// Setting the count resizes the list in either direction.
	ASSERT_TRUE(assign(card, "thermal.count=5"));
	EXPECT_EQ(card.thermal.size(), 5u);
	ASSERT_TRUE(assign(card, "thermal.count=0"));
	EXPECT_TRUE(card.thermal.empty());
}

TEST(FieldsTest, ArrayFieldsNeedAnIndex)
{
	card_state card{};
	std::string err;
	EXPECT_FALSE(assign(card, "scap.adc=5", &err));
	EXPECT_NE(err.find("needs an index"), std::string::npos);
	// The array has eight elements, so 7 is the last index.
	EXPECT_TRUE(assign(card, "scap.adc[7]=5"));
	EXPECT_FALSE(assign(card, "scap.adc[8]=5"));
	EXPECT_EQ(card.rec.scap.adc[7], 5u);
}

TEST(FieldsTest, EscapeRoundTripsEveryByte)
{
	// The values 1 to 255; NUL is left out because it ends a text field.
	u8_t bytes[255];
	for (int i = 0; i < 255; i++)
		bytes[i] = static_cast<u8_t>(i + 1);
	std::string text = escape_text(bytes, sizeof bytes);
	std::string back;
	ASSERT_TRUE(unescape_text(text, back));
	EXPECT_EQ(back, std::string(reinterpret_cast<char *>(bytes), sizeof bytes));
}
