/*
 * Firmware record logic that needs no card: the default record, the choice
 * of the free entry and slot, the entry a new firmware replaces, and the
 * entry switch.
 */
#include <string.h>
#include <vector>
#include <gtest/gtest.h>
#include "ruk_fw_record.h"

using namespace ruk_internal;

namespace {

FW_REC with_entries(u32_t addr0, u32_t sta0, u32_t addr1, u32_t sta1)
{
	// The builder insists on two records, though just the first is handed back. Starting from the
	// default record keeps both validity flags correct.
	FW_REC r[2];
	build_default_fw_rec(r, 2);
	r[0].rec_fw_ent[0].fw_addr = addr0;
	r[0].rec_fw_ent[0].fw_ctrl_sta = sta0;
	r[0].rec_fw_ent[1].fw_addr = addr1;
	r[0].rec_fw_ent[1].fw_ctrl_sta = sta1;
	return r[0];
}

/* Entry i named ver, with the size, checksum and load address of image(). */
void name_entry(FW_REC *r, int i, const char *ver)
{
	FW_ENT *e = &r->rec_fw_ent[i];
	// Clears the whole field first, so no bytes of an earlier, longer version remain behind the
	// new one.
	memset(e->fw_ver, 0, sizeof(e->fw_ver));
	strcpy(e->fw_ver, ver);
	e->fw_size = 100;
	// Size, checksum and load address equal those of image(), which leaves the version as the one
	// difference between an entry and an image.
	e->fw_chksum = 0x1234ABCD;
	e->fw_load_addr = 0;
}

fw_hdr_t image(const char *ver)
{
	fw_hdr_t h;
	// Also sets the load address to zero, the value name_entry stores.
	memset(&h, 0, sizeof(h));
	strcpy(h.hdr_gen.hdr_ver, ver);
	h.hdr_gen.hdr_type = FTYPE_FIRMWARE;
	h.hdr_gen.hdr_size = 100;
	h.hdr_gen.hdr_chksum = 0x1234ABCD;
	return h;
}

}  // namespace

TEST(FwRecord, DefaultRecordIsValidWithTwoFreeEntries)
{
	FW_REC r[2];
	// A non-zero fill shows that the zeros expected below were written by the builder and were not
	// there before.
	memset(r, 0xEE, sizeof(r));
	build_default_fw_rec(r, 2);
	EXPECT_EQ(check_fw_rec(&r[0]), 0);
	EXPECT_EQ(memcmp(&r[0], &r[1], sizeof(FW_REC)), 0);
	// The slots lie 0x40000 apart; the third, 0x2A0000, is named by neither default entry.
	EXPECT_EQ(r[0].rec_fw_ent[0].fw_addr, 0x220000u);
	EXPECT_EQ(r[0].rec_fw_ent[1].fw_addr, 0x260000u);
	EXPECT_EQ(r[0].rec_fw_ent[0].fw_ctrl_sta, 0u);
	EXPECT_EQ(r[0].rec_fw_ent[1].fw_ctrl_sta, 0u);
	EXPECT_EQ(r[0].rec_uboot_ver[0], '\0');
	EXPECT_EQ(r[0].rec_pkg_ver[0], '\0');
}

TEST(FwRecord, ValidityLooksOnlyAtBothFlags)
{
	FW_REC r[2];
	build_default_fw_rec(r, 2);
	// An absurd size leaves the record valid, whereas one flipped bit in the end flag below is
	// enough to refuse it.
	r[0].rec_fw_ent[0].fw_size = 0xFFFFFFFF;
	EXPECT_EQ(check_fw_rec(&r[0]), 0);
	r[0].rec_end_flag ^= 1;
	EXPECT_EQ(check_fw_rec(&r[0]), -1);
	r[1].rec_start_flag = 0;
	EXPECT_EQ(check_fw_rec(&r[1]), -1);
	FW_REC erased;
	// All bits set, as flash reads after an erase, must not pass for a record.
	memset(&erased, 0xFF, sizeof(erased));
	EXPECT_EQ(check_fw_rec(&erased), -1);
}

TEST(FwRecord, FreeEntryAndSlotFollowTheRotation)
{
	struct slot_case {
		const char *name;
		FW_REC rec;
		int entry;
		u32_t slot;
	};
	// The entry is the first free one, or 1 when both are in use. The slot in each row is the
	// lowest of the three that no used entry names: with 0x260000 and 0x220000 used it is
	// 0x2A0000. A free entry's address does not count, so in the row with status 0x100 the answer
	// is 0x220000.
	const std::vector<slot_case> cases = {
		{"blank: entry 0, slot 0", with_entries(0x220000, 0, 0x260000, 0), 0, 0x220000},
		{"second: entry 1, slot 1", with_entries(0x220000, 1, 0x260000, 0), 1, 0x260000},
		{"third: slot 2", with_entries(0x260000, 1, 0x220000, 1), 1, 0x2A0000},
		{"fourth: slot 0 again", with_entries(0x2A0000, 1, 0x260000, 1), 1, 0x220000},
		{"other status bits count as used", with_entries(0x220000, 2, 0x260000, 0x7), 1, 0x2A0000},
		{"high bits alone are free", with_entries(0x2A0000, 0x100, 0x260000, 1), 0, 0x220000},
		{"no slot left", with_entries(0x220000, 1, 0x220000, 1), 1, 0x260000},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(get_free_fw_ent_id(&c.rec), c.entry) << c.name;
		EXPECT_EQ(get_free_fw_addr(&c.rec), c.slot) << c.name;
	}
}

/*
 * A new firmware replaces the one written but never run (entry 0 while the
 * card runs entry 1), never the one that runs; otherwise it takes entry 1,
 * which the switch makes entry 0, the former entry 0 becoming the fallback.
 * The slot is always one neither entry names.
 */
TEST(FwRecord, NewFirmwareReplacesTheOneThatNeverRan)
{
	struct replace_case {
		const char *name;
		u32_t addr0, addr1;
		const char *ver0, *ver1;  /* nullptr: the entry is free */
		const char *running;      /* nullptr: the card did not tell */
		const char *image;
		int entry;
		u32_t slot;
	};
	// With A running from entry 1 and C waiting in entry 0, image D goes to entry 0, and its slot
	// is 0x260000 because 0x2A0000 and 0x220000 are taken. When the card does not tell what runs,
	// entry 0 is replaced if it already holds this very image; otherwise entry 1 is, and entry 0
	// survives.
	const std::vector<replace_case> cases = {
		{"entry 0 runs: it becomes the fallback", 0x220000, 0x260000, "A", "B", "A", "C", 1,
		 0x2A0000},
		{"entry 1 runs, entry 0 waits: entry 0 is replaced", 0x2A0000, 0x220000, "C", "A", "A", "D",
		 0, 0x260000},
		{"entry 1 runs, entry 0 waits with this image", 0x2A0000, 0x220000, "C", "A", "A", "C", 0,
		 0x260000},
		{"entry 1 runs, entry 0 waits, slots 1 and 2", 0x260000, 0x2A0000, "C", "A", "A", "D", 0,
		 0x220000},
		{"both at the running version: entry 0 becomes the fallback", 0x260000, 0x2A0000, "A", "A",
		 "A", "A", 1, 0x220000},
		{"neither runs: the newer stays as the fallback", 0x260000, 0x220000, "C", "D", "A", "E", 1,
		 0x2A0000},
		{"neither runs, entry 0 is this image: replaced", 0x260000, 0x220000, "C", "D", "A", "C", 0,
		 0x2A0000},
		{"card silent, entry 0 is this image: replaced", 0x2A0000, 0x220000, "C", "A", nullptr, "C",
		 0, 0x260000},
		{"card silent, entry 0 another image: entry 0 becomes the fallback", 0x2A0000, 0x220000, "C",
		 "A", nullptr, "D", 1, 0x260000},
		{"entry 1 free: it is filled", 0x220000, 0x260000, "C", nullptr, "A", "D", 1, 0x260000},
		{"entry 0 free: it is filled", 0x220000, 0x260000, nullptr, "A", "A", "D", 0, 0x220000},
	};
	for (const auto &c : cases) {
		// A null version gives status 0, which marks the entry free; any other gives 1.
		FW_REC r = with_entries(c.addr0, c.ver0 ? 1 : 0, c.addr1, c.ver1 ? 1 : 0);
		if (c.ver0)
			name_entry(&r, 0, c.ver0);
		if (c.ver1)
			name_entry(&r, 1, c.ver1);
		fw_hdr_t img = image(c.image);
		EXPECT_EQ(fw_ent_for_update(&r, &img, c.running), c.entry) << c.name;
		// The slot avoids the entry being replaced as well, so its old firmware is not the one
		// overwritten.
		EXPECT_EQ(get_free_fw_addr(&r), c.slot) << c.name;
	}
}

TEST(FwRecord, SwitchExchangesEntriesAndMirrorsElementZero)
{
	FW_REC r[2];
	r[0] = with_entries(0x220000, 1, 0x260000, 1);
	// Four bytes include the terminator, which the string comparison below relies on.
	memcpy(r[0].rec_fw_ent[1].fw_ver, "new", 4);
	// Element 1 starts out different, so the final comparison can hold only if the switch copied
	// element 0 over it.
	memset(&r[1], 0, sizeof(r[1]));
	switch_fw_entry(r, 2);
	EXPECT_EQ(r[0].rec_fw_ent[0].fw_addr, 0x260000u);
	EXPECT_STREQ(r[0].rec_fw_ent[0].fw_ver, "new");
	EXPECT_EQ(r[0].rec_fw_ent[1].fw_addr, 0x220000u);
	EXPECT_EQ(memcmp(&r[0], &r[1], sizeof(FW_REC)), 0);
}

TEST(FwRecord, RecordCountOtherThanTwoIsACallerBug)
{
	FW_REC r[2];
	// The call runs in a child process that must die with the assertion's text on stderr; the test
	// itself goes on.
	EXPECT_DEATH(build_default_fw_rec(r, 1), "cnt == 2");
	// The array has two elements, so the count has to be refused before a third is touched.
	EXPECT_DEATH(switch_fw_entry(r, 3), "cnt == 2");
}
