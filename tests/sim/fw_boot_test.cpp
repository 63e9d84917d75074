/*
 * Resets: the events they log, the firmware they start (entry 0 of the
 * firmware record), and the versions the restarted firmware reads from the
 * card's memories.
 */
#include <cstring>

#include "base/file_util.h"
#include "card/card_layout.h"
#include "fw_fixture.h"

// Works on the firmware record directly in the card's flash file, bypassing the requests, so that
// a test decides what the next reset finds there.
class BootTest : public FwTest {
protected:
	// The argument is the byte offset of a copy in the flash, not its number. EXPECT is used
	// because ASSERT needs a function returning void.
	FW_REC record(u32_t copy)
	{
		FW_REC rec;
		EXPECT_TRUE(read_file_at(card_path(card_, card_flash_file), &rec, sizeof rec, copy));
		return rec;
	}
	void put_record(u32_t copy, const FW_REC &rec)
	{
		ASSERT_TRUE(write_file_at(card_path(card_, card_flash_file), &rec, sizeof rec, copy));
	}
	// The record with entry 0 naming firmware `ver`.
	FW_REC running(const char *ver)
	{
		// Starting from the card's own copy 0 keeps the flags and the other entries valid, so the
		// version is the only difference.
		FW_REC rec = record(FW_REC_COPY0_OFF);
		// Clearing the whole field first leaves no tail of a longer name behind the new one.
		std::memset(rec.rec_fw_ent[0].fw_ver, 0, sizeof rec.rec_fw_ent[0].fw_ver);
		std::strcpy(rec.rec_fw_ent[0].fw_ver, ver);
		return rec;
	}
	// The version in the saved card state, which is the running one; the record may already name
	// another.
	std::string fw_ver() { return load().rec.info.r_fw_ver; }
};

TEST_F(BootTest, NewCardRecordNamesTheRunningFirmware)
{
	FW_REC rec = record(FW_REC_COPY0_OFF);
	EXPECT_EQ(rec.rec_start_flag, FW_REC_START_FLAG);
	EXPECT_EQ(rec.rec_end_flag, FW_REC_END_FLAG);
	EXPECT_STREQ(rec.rec_fw_ent[0].fw_ver, load().rec.info.r_fw_ver);
	EXPECT_EQ(rec.rec_fw_ent[0].fw_addr, FW_SLOT0_OFF);
	EXPECT_EQ(rec.rec_fw_ent[0].fw_ctrl_sta, 1u);
	EXPECT_EQ(rec.rec_fw_ent[1].fw_addr, FW_SLOT1_OFF);
	EXPECT_NE(rec.rec_uboot_ver[0], '\0');
	EXPECT_NE(rec.rec_pkg_ver[0], '\0');
	FW_REC copy1 = record(FW_REC_COPY1_OFF);
	// Both copies must agree in every byte, since either may be the one a reset uses.
	EXPECT_EQ(std::memcmp(&rec, &copy1, sizeof rec), 0);
	std::string flash = read_file(card_path(card_, card_flash_file));
	// Erased flash reads as 0xFF, so a slot of nothing but 0xFF would be empty.
	EXPECT_NE(flash.substr(FW_SLOT0_OFF, 16), std::string(16, '\xff')) << "the slot holds code";
	EXPECT_EQ(static_cast<u8_t>(flash[card_ddr_cfg_off]), load().rec.info.r_ddr_cfg_ver);
}

TEST_F(BootTest, FirmwareResetIsAWarmRestart)
{
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	card_state card = load();
	EXPECT_EQ(card.rec.info.r_uptime, card_boot_secs);
	EXPECT_EQ(card.rec.counters.fw_reset, 1u);
	// A new card already holds two unread events, which are skipped here. The bootup event carries
	// 0 for a warm start and 1 for a cold one.
	EXPECT_EQ(unread_after(2), (event_list{{RUKEV_CPU_RESET, 0}, {RUKEV_FW_BOOTUP, 0}}));
}

TEST_F(BootTest, HardResetIsAColdRestart)
{
	ASSERT_EQ(req(RUK_IOC_HARD_RESET), 0);
	// The shift binds tighter than the OR, so the data is 4900 in the low bits, the voltage that
	// the backup events carry too, with bit 24 set.
	EXPECT_EQ(unread_after(2),
		  (event_list{{RUKEV_HARD_RESET, 4900 | 1u << 24}, {RUKEV_FW_BOOTUP, 1}}));
}

TEST_F(BootTest, ResetRunsEntryZeroOfTheRecord)
{
	// Both copies are written, so the outcome does not depend on which of them the reset picks.
	put_record(FW_REC_COPY0_OFF, running("RUK-FW 2.5.0"));
	put_record(FW_REC_COPY1_OFF, running("RUK-FW 2.5.0"));
	EXPECT_EQ(fw_ver(), "RUK-FW 2.4.1") << "written, not yet started";
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	EXPECT_EQ(fw_ver(), "RUK-FW 2.5.0");
	std::vector<char> ver(RUK_FW_VER_BUF_LEN);
	ASSERT_EQ(req(RUK_IOC_GET_FW_VER, ver.data()), 0);
	EXPECT_STREQ(ver.data(), "RUK-FW 2.5.0");
}

TEST_F(BootTest, InvalidCopyZeroFallsBackToCopyOne)
{
	FW_REC good = running("RUK-FW 2.5.1");
	// The damaged copy names a version of its own, so using it by mistake would show in the
	// result.
	FW_REC bad = running("RUK-FW 9.9.9");
	bad.rec_end_flag = 0;
	put_record(FW_REC_COPY0_OFF, bad);
	put_record(FW_REC_COPY1_OFF, good);
	ASSERT_EQ(req(RUK_IOC_HARD_RESET), 0);
	EXPECT_EQ(fw_ver(), "RUK-FW 2.5.1");
}

// Covers two reasons to keep the version: a valid record whose entry 0 is free, then two erased
// copies, whose 0xFF bytes do not match the flags.
TEST_F(BootTest, NoValidRecordOrFreeEntryKeepsTheVersion)
{
	FW_REC free_entry = running("RUK-FW 3.0.0");
	free_entry.rec_fw_ent[0].fw_ctrl_sta = 4;  // low bits 0: free
	put_record(FW_REC_COPY0_OFF, free_entry);
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	EXPECT_EQ(fw_ver(), "RUK-FW 2.4.1");
	std::string erased(card_flash_sector, '\xff');
	ASSERT_TRUE(write_file_at(card_path(card_, card_flash_file), erased.data(), erased.size(),
				  FW_REC_COPY0_OFF));
	ASSERT_TRUE(write_file_at(card_path(card_, card_flash_file), erased.data(), erased.size(),
				  FW_REC_COPY1_OFF));
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	EXPECT_EQ(fw_ver(), "RUK-FW 2.4.1");
}

TEST_F(BootTest, ComponentVersionsAreReadAtRestart)
{
	// The byte after the four letters is the version that shows after the restart.
	u8_t eeprom[5] = {'R', 'U', 'K', 'E', 4};
	file_info_t f{eeprom, sizeof eeprom, 0};
	ASSERT_EQ(req(RUK_IOC_EEPROM_UPDATE, &f), 0);
	// The null inside the literal ends the version; the bytes after it stand for the code. sizeof
	// passes all 13 bytes, the closing null included.
	char ssd[] = "SF3.2.0\0code";
	f = {reinterpret_cast<u8_t *>(ssd), sizeof ssd, 0};
	ASSERT_EQ(req(RUK_IOC_SSD_FW_UPDATE, &f), 0);
	// The DDR configuration version is a single flash byte, written straight to the file.
	u8_t ddr = 8;
	ASSERT_TRUE(write_file_at(card_path(card_, card_flash_file), &ddr, 1, card_ddr_cfg_off));
	card_state before = load();
	EXPECT_EQ(before.rec.info.r_eeprom_ver, 3) << "nothing shows before the restart";
	EXPECT_EQ(before.rec.info.r_ddr_cfg_ver, 7);

	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	card_state after = load();
	EXPECT_EQ(after.rec.info.r_eeprom_ver, 4);
	EXPECT_EQ(after.rec.info.r_ddr_cfg_ver, 8);
	// The explicit length makes the comparison include the null in the eighth byte.
	EXPECT_EQ(std::string(after.rec.info.r_ssd_fw_ver, 8), std::string("SF3.2.0\0", 8));
}

TEST_F(BootTest, ShortSsdFirmwareIsPaddedAndNoneKeepsTheVersion)
{
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	// The field is eight bytes wide, and the initial version fills it with a trailing blank.
	EXPECT_EQ(std::string(load().rec.info.r_ssd_fw_ver, 8), "SF3.1.0 ") << "no ssd_fw.bin";
	char ssd[] = "V2";
	// The size of 2 leaves out the terminator, so the six nulls expected below come from the
	// padding and not from the image.
	file_info_t f{reinterpret_cast<u8_t *>(ssd), 2, 0};
	ASSERT_EQ(req(RUK_IOC_SSD_FW_UPDATE, &f), 0);
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	EXPECT_EQ(std::string(load().rec.info.r_ssd_fw_ver, 8), std::string("V2\0\0\0\0\0\0", 8));
}
