/*
 * Firmware record logic that needs no card: the default record, the choice
 * of the free entry and slot, and the entry switch.
 */
#include <string.h>
#include <vector>
#include <gtest/gtest.h>
#include "ruklib_priv.h"

namespace {

FW_REC with_entries(u32_t addr0, u32_t sta0, u32_t addr1, u32_t sta1)
{
	FW_REC r[2];
	build_default_fw_rec(r, 2);
	r[0].rec_fw_ent[0].fw_addr = addr0;
	r[0].rec_fw_ent[0].fw_ctrl_sta = sta0;
	r[0].rec_fw_ent[1].fw_addr = addr1;
	r[0].rec_fw_ent[1].fw_ctrl_sta = sta1;
	return r[0];
}

}  // namespace

TEST(FwRecord, DefaultRecordIsValidWithTwoFreeEntries)
{
	FW_REC r[2];
	memset(r, 0xEE, sizeof(r));
	build_default_fw_rec(r, 2);
	EXPECT_EQ(check_fw_rec(&r[0]), 0);
	EXPECT_EQ(memcmp(&r[0], &r[1], sizeof(FW_REC)), 0);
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
	r[0].rec_fw_ent[0].fw_size = 0xFFFFFFFF;
	EXPECT_EQ(check_fw_rec(&r[0]), 0);
	r[0].rec_end_flag ^= 1;
	EXPECT_EQ(check_fw_rec(&r[0]), -1);
	r[1].rec_start_flag = 0;
	EXPECT_EQ(check_fw_rec(&r[1]), -1);
	FW_REC erased;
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

TEST(FwRecord, SwitchExchangesEntriesAndMirrorsElementZero)
{
	FW_REC r[2];
	r[0] = with_entries(0x220000, 1, 0x260000, 1);
	memcpy(r[0].rec_fw_ent[1].fw_ver, "new", 4);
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
	EXPECT_DEATH(build_default_fw_rec(r, 1), "cnt == 2");
	EXPECT_DEATH(switch_fw_entry(r, 3), "cnt == 2");
}
