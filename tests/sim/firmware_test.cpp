/*
 * The emulated driver's requests, called through the request pipeline with
 * records in this test's own memory: what each answers, what it refuses,
 * the bounds on what it writes, and what it leaves in the log.
 */
#include <cstring>
#include <fstream>
#include <regex>

#include "base/file_util.h"
#include "card/card_create.h"
#include "chip/flash_bus.h"
#include "driver/faults.h"
#include "driver/request.h"
#include "fw_fixture.h"
#include "test_util.h"

using FirmwareTest = FwTest;

// The header's own lines are the reference. Each name found there must have a row, and the two
// counts must agree, so a code without a row and a row without a code both fail.
TEST_F(FirmwareTest, EveryRequestCodeOfTheDriverHeaderHasARow)
{
	std::ifstream header(std::string(RUK_INCLUDE_DIR) + "/ruk_ioctl.h");
	// Group 1 is the name behind the prefix: the line that defines RUK_IOC_PING gives PING.
	std::regex define(R"(^#define RUK_IOC_(\w+) _IOWR)");
	std::string line;
	size_t codes = 0;
	while (std::getline(header, line)) {
		std::smatch m;
		if (!std::regex_search(line, m, define))
			continue;
		codes++;
		EXPECT_NE(find_request_name(m[1].str()), nullptr) << m[1].str();
	}
	// A header that cannot be opened gives no lines, so codes stays 0 and the comparison with a
	// filled table fails.
	EXPECT_EQ(codes, request_table().size());
	// Of two rows with the same code the lookup can return just one, so the other row fails here
	// and is named.
	for (const request_row &r : request_table())
		EXPECT_EQ(find_request(r.code), &r) << r.name << " shares its code";
}

TEST_F(FirmwareTest, EveryRowSaysHowItsArgumentIsLogged)
{
	for (const request_row &r : request_table()) {
		// ASSERT rather than EXPECT, since the pointer is dereferenced further down.
		ASSERT_NE(r.arg, nullptr) << r.name;
		if (!request_takes_integer(r))
			continue;
		// 300 reads differently in the two accepted forms, 0x12c being 256 + 44, so the text shows
		// whether the row logs its integer in decimal or in hex.
		std::string text = describe_arg(*r.arg, 300);
		EXPECT_TRUE(text == "300" || text == "0x12c") << r.name << ": " << text;
	}
}

TEST_F(FirmwareTest, UnknownCodeFailsWithEnottyAndIsLogged)
{
	EXPECT_EQ(req(0x5401), -ENOTTY);  // a terminal request
	// The lookup takes the whole code, not just the number. Here that is 0xc008650f: read and
	// write direction bits, size 8, 'e' (0x65) and 15 (0x0f).
	EXPECT_EQ(req(_IOWR('e', 15, u64_t)), -ENOTTY);  // PING's number, wrong size
	EXPECT_EQ(log(), "IOCTL 0x5401 = -1 ENOTTY\nIOCTL 0xc008650f = -1 ENOTTY\n");
}

TEST_F(FirmwareTest, GetInfoWritesTheRecordAndNothingBeyond)
{
	// The 0xCC fill marks bytes the handler did not touch; the loop below expects it from the end
	// of the record to the end of the buffer.
	std::vector<u8_t> buf(RUK_INFO_BUF_LEN, 0xCC);
	ASSERT_EQ(req(RUK_IOC_GET_INFO, buf.data()), 0);
	ruk_info_t info;
	std::memcpy(&info, buf.data(), sizeof info);
	EXPECT_STREQ(info.r_sn, "RK2411000123");
	EXPECT_EQ(info.r_dram_size, 8u << 20);
	for (size_t i = sizeof info; i < buf.size(); i++)
		ASSERT_EQ(buf[i], 0xCC) << "byte " << i;
	EXPECT_EQ(log(), "GET_INFO = 0\n");
}

TEST_F(FirmwareTest, BadAddressIsEfault)
{
	// Bad pointers are answered with an error instead of crashing the process. For GET_STATUS the
	// log line carries the bad address itself.
	EXPECT_EQ(req(RUK_IOC_GET_INFO, 0ul), -EFAULT);
	EXPECT_EQ(req(RUK_IOC_GET_STATUS, 16ul), -EFAULT);
	EXPECT_EQ(log(), "GET_INFO = -1 EFAULT\nGET_STATUS 0x10 = -1 EFAULT\n");
}

TEST_F(FirmwareTest, StatusWordHoldsStatusBytesAndWriteReady)
{
	u64_t word = 0;
	ASSERT_EQ(req(RUK_IOC_GET_STATUS, &word), 0);
	// The status bytes run from the lowest up: 01, 02, 02, then 0x64, which is 100 percent.
	// Write-ready is the 1 in the upper 32 bits.
	EXPECT_EQ(word, 0x0000000164020201ull);  // success, SSD connected, charged, 100%
	set({"status.write_ready=0"});
	ASSERT_EQ(req(RUK_IOC_GET_STATUS, &word), 0);
	EXPECT_EQ(word >> 32, 0u);
}

TEST_F(FirmwareTest, ValidityWordFromItsParts)
{
	u64_t word = 0;
	ASSERT_EQ(req(RUK_IOC_DATA_VALIDITY, &word), 0);
	// Bit 32 is the valid flag. Below it the backup error takes the upper 16 bits and the restore
	// error the lower 16, so 0x12 and 0x34 give 0x00120034 once the flag is 0.
	EXPECT_EQ(word, 1ull << 32);
	set({"validity.data_valid=0", "validity.backup_err=0x12", "validity.restore_err=0x34"});
	ASSERT_EQ(req(RUK_IOC_DATA_VALIDITY, &word), 0);
	EXPECT_EQ(word, 0x00120034ull);
	// Clearing the error also sets the data valid again, not just the two error codes to 0.
	ASSERT_EQ(req(RUK_IOC_CLEAR_ERROR), 0);
	ASSERT_EQ(req(RUK_IOC_DATA_VALIDITY, &word), 0);
	EXPECT_EQ(word, 1ull << 32);
	EXPECT_EQ(load().rec.backup.b_completed, 0) << "the backup record is cleared too";
}

TEST_F(FirmwareTest, RegisterReadWriteGoesToRegsFile)
{
	// The fields are rw, address and value; rw is 0 for a read and 1 for a write.
	reg_io_t r{0, 0x0, 0};
	ASSERT_EQ(req(RUK_IOC_REG_RW, &r), 0);
	EXPECT_EQ(r.reg_val, 0x52554B31u);
	r = {1, 0x1A0, 0xFF};
	ASSERT_EQ(req(RUK_IOC_REG_RW, &r), 0);
	// The value goes in as 0, so the 0xFF checked next must come from the stored register.
	r = {0, 0x1A0, 0};
	ASSERT_EQ(req(RUK_IOC_REG_RW, &r), 0);
	EXPECT_EQ(r.reg_val, 0xFFu);
	// The address is also the offset in the file, and the value lies there low byte first. The
	// explicit length 4 keeps the NUL bytes in the expected string.
	EXPECT_EQ(read_file(card_path(card_, card_regs_file)).substr(0x1A0, 4),
		  std::string("\xff\0\0\0", 4));
	// 0x100000 is the first address past the registers, and 0x1A2 is not a multiple of 4. The last
	// good one, 0xFFFFC, is tried after the loop.
	for (u32_t bad : {0x100000u, 0x1A2u}) {
		r = {0, bad, 0};
		EXPECT_EQ(req(RUK_IOC_REG_RW, &r), -EINVAL) << bad;
	}
	r = {0, 0xFFFFC, 0};
	EXPECT_EQ(req(RUK_IOC_REG_RW, &r), 0);
	EXPECT_NE(log().find("REG_RW {rw=1, reg_addr=0x1a0, reg_val=0xff} = 0\n"), std::string::npos);
}

TEST_F(FirmwareTest, ErrorBlocksStopAt512EntriesWithTerminator)
{
	set({"errblks.count=600", "errblks[0].e_qword_off=0x10", "errblks[0].e_blk_size=8",
	     "errblks[0].e_err_op=1"});
	std::vector<u8_t> buf(8192, 0xCC);
	// The state claims 600 blocks but the answer holds 512 entries of 8 bytes, 4096 in all. The
	// last of them, at byte 4088, is the zero terminator, which leaves room for 511 blocks.
	ASSERT_EQ(req(RUK_IOC_GET_ERR_BLKS, buf.data()), 0);
	err_block_t first, last;
	std::memcpy(&first, buf.data(), sizeof first);
	std::memcpy(&last, buf.data() + 511 * sizeof(err_block_t), sizeof last);
	EXPECT_EQ(first.e_qword_off, 0x10u);
	EXPECT_EQ(first.e_err_op, 1u);
	EXPECT_EQ(last.e_qword_off, 0u);
	EXPECT_EQ(last.e_blk_size, 0u);
	for (size_t i = 4096; i < buf.size(); i++)
		ASSERT_EQ(buf[i], 0xCC) << "byte " << i;
}

TEST_F(FirmwareTest, EmptyErrorBlockListIsOneZeroEntry)
{
	std::vector<u8_t> buf(16, 0xCC);
	ASSERT_EQ(req(RUK_IOC_GET_ERR_BLKS, buf.data()), 0);
	// With no blocks the terminator is still written: 8 zero bytes, and byte 8 keeps its fill.
	EXPECT_EQ(std::vector<u8_t>(buf.begin(), buf.begin() + 8), std::vector<u8_t>(8, 0));
	EXPECT_EQ(buf[8], 0xCC);
}

TEST_F(FirmwareTest, EventReadPointerStaysBelowMax)
{
	event_log_t e{};
	ASSERT_EQ(req(RUK_IOC_GET_EVENT_LOG, &e), 0);
	EXPECT_EQ(e.e_nvsram_offset, 0x1000u);
	EXPECT_EQ(e.e_max_events, 1024u);
	EXPECT_EQ(e.e_wr_ptr, 2u);
	// Valid pointers run from 0 to e_max_events - 1, so 1024 is the first one refused.
	EXPECT_EQ(req(RUK_IOC_SET_EVENT_RD_PTR, 1024), -EINVAL);
	// Moving the read pointer up to the write pointer, 2, leaves no unread events.
	ASSERT_EQ(req(RUK_IOC_SET_EVENT_RD_PTR, 2), 0);
	EXPECT_EQ(load().rec.info.r_events_unread, 0u);
	ruk_event_t entry;
	std::string nvsram = read_file(card_path(card_, card_nvsram_file));
	// The write pointer is the index of the newest event, not of the next free slot, so that entry
	// starts 2 records after the log's offset in the NVSRAM.
	std::memcpy(&entry, nvsram.data() + e.e_nvsram_offset + 2 * sizeof entry, sizeof entry);
	EXPECT_EQ(entry.e_num, 32) << "the newest event is write-ready";
}

TEST_F(FirmwareTest, ThermalLogCopiesAndClearsFromTheStart)
{
	// Room for the largest log, as the request is given no buffer size to stop at.
	std::vector<ruk_temprec_t> recs(RUK_THERMAL_MAX_RECS);
	thermal_log_t t{recs.data(), 0, 0};
	ASSERT_EQ(req(RUK_IOC_GET_THERMAL_LOG, &t), 0);
	ASSERT_EQ(t.nr_records, 3u);
	EXPECT_EQ(recs[1].rt_time, 7200u);
	// The argument is a count of records taken from the oldest end. Of the three, the one at 10800
	// stays and moves to index 0.
	ASSERT_EQ(req(RUK_IOC_CLEAR_THERMAL_LOG, 2), 0);
	ASSERT_EQ(req(RUK_IOC_GET_THERMAL_LOG, &t), 0);
	ASSERT_EQ(t.nr_records, 1u);
	EXPECT_EQ(recs[0].rt_time, 10800u);
	// A count above what is left, 99 against 1, empties the log and is no error.
	ASSERT_EQ(req(RUK_IOC_CLEAR_THERMAL_LOG, 99), 0);
	ASSERT_EQ(req(RUK_IOC_GET_THERMAL_LOG, &t), 0);
	EXPECT_EQ(t.nr_records, 0u);
}

TEST_F(FirmwareTest, AsyncIdsCountUpAndDataReachesMemory)
{
	std::vector<u8_t> data(4096, 'A');
	iovec v{data.data(), data.size()};
	nv_aiocb_t cb{0x2000, data.size(), DMA_WRITE, 0, 0, NV_NORMAL_IO, 1, &v};
	ASSERT_EQ(req(RUK_IOC_AIO, &cb), 0);
	EXPECT_EQ(cb.io_id, 0u);
	// The same record is sent again; its io_id is output and is overwritten with the next number.
	ASSERT_EQ(req(RUK_IOC_AIO, &cb), 0);
	EXPECT_EQ(cb.io_id, 1u);
	// Waiting first: the engine model completes each after its latency.
	u64_t id = 1;
	EXPECT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), 0);
	id = 0;
	ASSERT_EQ(req(RUK_IOC_GET_COMPLETED_ID, &id), 0);
	EXPECT_EQ(id, 1u);
	// Ids 0 and 1 have been given out, so waiting for 2 is refused rather than left waiting for a
	// request nobody made.
	id = 2;
	EXPECT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), -EINVAL);

	std::vector<u8_t> back(4096, 0);
	iovec rv{back.data(), back.size()};
	// The fourth field, io_sync, is 1 here, so the data is in place when the call returns. An id
	// would have been 2; the field stays 0.
	nv_aiocb_t rd{0x2000, back.size(), DMA_READ, 1, 0, NV_BARRIER_IO, 1, &rv};
	ASSERT_EQ(req(RUK_IOC_AIO, &rd), 0);
	EXPECT_EQ(back, data);
	EXPECT_EQ(rd.io_id, 0u) << "a synchronous request gets no id";
	// The second submission went in with io_id=0 from the first, yet its line says 1: the record
	// is logged as the handler left it.
	EXPECT_NE(log().find("AIO {io_offset=0x2000, io_size=4096, io_op=1, io_sync=0, io_id=1, "
			     "io_type=0, io_vcnt=1} = 0\n"),
		  std::string::npos);
}

TEST_F(FirmwareTest, CompletedIdIsAllOnesBeforeTheFirstRequest)
{
	u64_t id = 0;
	ASSERT_EQ(req(RUK_IOC_GET_COMPLETED_ID, &id), 0);
	// 0 is a real id, the first one given out, so "none yet" needs a different value.
	EXPECT_EQ(id, ~u64_t{0});
	id = 0;
	EXPECT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), -EINVAL);
}

TEST_F(FirmwareTest, AioOutsideUsableDramIsRefused)
{
	u8_t byte = 0;
	iovec v{&byte, 1};
	// Sizes are in KiB: 8 GiB less 64 MiB is 8323072 KiB, or 8522825728 bytes. The product does
	// not fit 32 bits, hence the u64_t.
	u64_t usable = u64_t{(8u << 20) - (64u << 10)} * 1024;
	nv_aiocb_t cb{usable, 1, DMA_WRITE, 1, 0, NV_NORMAL_IO, 1, &v};
	EXPECT_EQ(req(RUK_IOC_AIO, &cb), -EINVAL);
	// One byte at the last usable offset ends exactly on the limit and is accepted.
	cb.io_offset = usable - 1;
	EXPECT_EQ(req(RUK_IOC_AIO, &cb), 0);
	cb.io_vcnt = 0;
	EXPECT_EQ(req(RUK_IOC_AIO, &cb), -EINVAL);
}

TEST_F(FirmwareTest, IoTestWritesThePattern)
{
	ruk_iotest_t t{4, 512, 0x5A, 1, {}, 0x10000};
	ASSERT_EQ(req(RUK_IOC_IO_TEST, &t), 0);
	std::ifstream mem(card_path(card_, card_memory_file), std::ios::binary);
	// 4 times 512 is 2048 bytes of pattern, so offset 2047 holds the last one and the next get()
	// reads the first byte beyond it.
	mem.seekg(0x10000 + 2047);
	EXPECT_EQ(mem.get(), 0x5A);
	EXPECT_EQ(mem.get(), 0);
	t.nr_ios = 0;
	EXPECT_EQ(req(RUK_IOC_IO_TEST, &t), -EINVAL);
}

TEST_F(FirmwareTest, HealthCheckIsBusyUntilAReset)
{
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 2), -EINVAL);
	ASSERT_EQ(req(RUK_IOC_SCAP_HCHK_START, 1), 0);
	EXPECT_NE(load().rec.info.r_flags & RUK_FLAG_HCHK_RUNNING, 0u);
	// A running check blocks a new start whatever its argument; the firmware reset is what ends it
	// here.
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 0), -EBUSY);
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 0), 0);
	// Four valid or refused starts came before the last one's count: neither the EINVAL nor the
	// EBUSY answer adds to it, which leaves 2.
	EXPECT_EQ(load().rec.counters.hchk_start, 2u);
}

TEST_F(FirmwareTest, InjectedErrorShowsInStatusAndRequests)
{
	EXPECT_EQ(req(RUK_IOC_INJECT_ERROR, 0), -EINVAL);
	EXPECT_EQ(req(RUK_IOC_INJECT_ERROR, 8), -EINVAL);
	ASSERT_EQ(req(RUK_IOC_INJECT_ERROR, RUK_INJE_SSD_NOT_DETECTED), 0);
	card_state card = load();
	EXPECT_EQ(card.rec.status.r_ssd_stat, SSD_NOT_CONNECTED);
	EXPECT_EQ(card.rec.write_ready, 0u);
	// Injected errors are kept as a mask with bit n for code n, and the alert cause uses the same
	// bit.
	EXPECT_EQ(card.rec.control.injected, 1u << RUK_INJE_SSD_NOT_DETECTED);
	EXPECT_EQ(req(RUK_IOC_BACKUP), -EIO);
	u32_t cause = 0;
	ASSERT_EQ(req(RUK_IOC_GET_ALERT, &cause), 0);
	EXPECT_EQ(cause, 1u << RUK_INJE_SSD_NOT_DETECTED);
}

TEST_F(FirmwareTest, AlertsNameThisCardInTheDeviceMap)
{
	set({"alert.cause=0x6"});
	ruk_alert_info_t a{0, 0, 10};
	// Built by hand because the card's index, 2, and the number of cards, 3, matter here.
	request_call call{card_, RUK_IOC_WAIT_ALERTS, reinterpret_cast<unsigned long>(&a), 2, 3};
	ASSERT_EQ(card_request(call), 0);
	EXPECT_EQ(a.r_dev_map, 1u << 2);
	EXPECT_EQ(a.r_alert_cause, 6u);
	// The argument is a mask, not a bit number: 6 without bit value 2 leaves 4.
	ASSERT_EQ(req(RUK_IOC_CLEAR_ALERT, 2), 0);
	EXPECT_EQ(load().rec.alert.cause, 4u);
	u32_t count = 0;
	call = {card_, RUK_IOC_GET_DEV_COUNT, reinterpret_cast<unsigned long>(&count), 0, 3};
	ASSERT_EQ(card_request(call), 0);
	EXPECT_EQ(count, 3u);
}

TEST_F(FirmwareTest, AttributesKnownIdsOnly)
{
	// This attribute is a yes or no setting, so 2 is out of range.
	attr_pair_t a{RU_OFFLINE_HCHK_ON_COLDBOOT, 2};
	EXPECT_EQ(req(RUK_IOC_SET_ATTR, &a), -EINVAL);
	a = {RU_THERMAL_ALERT_TEMP, 70};
	ASSERT_EQ(req(RUK_IOC_SET_ATTR, &a), 0);
	EXPECT_EQ(load().rec.info.r_temp_alert, 70);
	a = {RU_SCAP_HEALTHCHECK_SCHEDULE, 0};
	ASSERT_EQ(req(RUK_IOC_GET_ATTR, &a), 0);
	EXPECT_EQ(a.r_value, 1209600u);
	a = {RU_MAX_BOOL_ATTR_IMPL, 0};
	EXPECT_EQ(req(RUK_IOC_GET_ATTR, &a), -EINVAL);
}

TEST_F(FirmwareTest, FailedRequestLeavesTheStateFileAlone)
{
	// The whole file is compared byte for byte, so a refused request may not even move a counter.
	std::string before = read_file(card_path(card_, card_state_file));
	attr_pair_t a{RU_THERMAL_ALERT_TEMP, 256};
	EXPECT_EQ(req(RUK_IOC_SET_ATTR, &a), -EINVAL);
	EXPECT_EQ(req(RUK_IOC_DDR_VOL_SELECT, 4), -EINVAL);
	EXPECT_EQ(req(RUK_IOC_FORCED_ECC_ON, 0x100), -EINVAL);
	EXPECT_EQ(read_file(card_path(card_, card_state_file)), before);
}

TEST_F(FirmwareTest, SsdIdentifyPacksTextHighByteFirst)
{
	ata_identify_data_t id;
	ASSERT_EQ(req(RUK_IOC_SSD_IDENTIFY, &id), 0);
	// Each word holds two characters, the first in the high byte: 'R' and 'S' give 0x5253.
	EXPECT_EQ(id.words[10], ('R' << 8) | 'S');
	EXPECT_EQ(id.words[19], 0x2020) << "blank padding";
	EXPECT_EQ(id.words[23], ('S' << 8) | 'F');
	EXPECT_EQ(id.words[27], ('R' << 8) | 'U');
	EXPECT_EQ(id.words[75], 31);
	// The byte sum wraps at 256, and the integrity word is chosen so that the whole record adds up
	// to 0.
	u8_t sum = 0;
	for (size_t i = 0; i < sizeof id; i++)
		sum = static_cast<u8_t>(sum + reinterpret_cast<u8_t *>(&id)[i]);
	EXPECT_EQ(sum, 0) << "integrity word";

	set({"info.r_ssd_fw_ver=AB"});
	ASSERT_EQ(req(RUK_IOC_SSD_IDENTIFY, &id), 0);
	EXPECT_EQ(id.words[23], ('A' << 8) | 'B');
	EXPECT_EQ(id.words[24], 0x2020) << "NUL padding becomes blanks";
}

TEST_F(FirmwareTest, ChargerRegistersReadWriteAndClear)
{
	scap_chrgr_cmd_t c{0x21, 2, 0};
	ASSERT_EQ(req(RUK_IOC_CHRGR_READ, &c), 0);
	// With the exponent -13, 0xA000 is 40960 / 8192 = 5 V. The exponent is the 0x13 read next: its
	// low five bits, as a signed number, are 19 - 32.
	EXPECT_EQ(c.data, 0xA000);
	c = {0x20, 1, 0};
	ASSERT_EQ(req(RUK_IOC_CHRGR_READ, &c), 0);
	EXPECT_EQ(c.data, 0x13);
	c = {0x99, 2, 0};
	EXPECT_EQ(req(RUK_IOC_CHRGR_READ, &c), -EIO);
	set({"charger.status_iout=0x80", "charger.status_word=0x10"});
	// A write of length 0 to register 0x7B clears that status and the summary word at 0x79 with
	// it.
	c = {0x7B, 0, 0};  // clear faults the way the diagnostic tool sends it
	ASSERT_EQ(req(RUK_IOC_CHRGR_WRITE, &c), 0);
	EXPECT_EQ(load().rec.charger[0x7B], 0);
	EXPECT_EQ(load().rec.charger[0x79], 0);
	c = {0x8B, 2, 1};
	EXPECT_EQ(req(RUK_IOC_CHRGR_WRITE, &c), -EIO) << "READ_VOUT is read only";
	ASSERT_EQ(req(RUK_IOC_SET_SCAP_VOL, 4500), 0);
	EXPECT_EQ(load().rec.charger[0x21], 36864);  // 4.5 V at exponent -13
	// 8 V would be 65536 on this scale, one more than 16 bits can hold.
	EXPECT_EQ(req(RUK_IOC_SET_SCAP_VOL, 8000), -EINVAL);
}

TEST_F(FirmwareTest, ScapVoltagesAndAdcChannels)
{
	scap_vol_t v{};
	ASSERT_EQ(req(RUK_IOC_GET_SCAP_VOL, &v), 0);
	EXPECT_EQ(v.sc_cur_vol, 4900u);
	EXPECT_EQ(v.sc_exp_vol, 5000u);
	// For this request reg_addr is a channel number, 0 to 7.
	reg_io_t r{0, 7, 0};
	EXPECT_EQ(req(RUK_IOC_READ_SCAP_REG, &r), 0);
	r = {0, 8, 0};
	EXPECT_EQ(req(RUK_IOC_READ_SCAP_REG, &r), -EINVAL);
	r = {0, 3, 0};
	ASSERT_EQ(req(RUK_IOC_READ_SCAP_REG, &r), 0);
	EXPECT_EQ(r.reg_val, 12010u);
}

TEST_F(FirmwareTest, EepromReadAndUpdate)
{
	u8_t bytes[256];
	file_info_t f{bytes, 256, 0};
	ASSERT_EQ(req(RUK_IOC_EEPROM_READ, &f), 0);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 4), "RUKE");
	// A read must ask for the full 256 bytes, while an update may be shorter and starts at byte 0.
	f.file_size = 255;
	EXPECT_EQ(req(RUK_IOC_EEPROM_READ, &f), -EINVAL);
	u8_t update[3] = {1, 2, 3};
	f = {update, 3, 0};
	ASSERT_EQ(req(RUK_IOC_EEPROM_UPDATE, &f), 0);
	// The old 'E' and the byte after it survive the 3-byte update. Octal escapes end before the
	// 'E'; a hex escape would take it as a digit.
	EXPECT_EQ(read_file(card_path(card_, card_eeprom_file)).substr(0, 5),
		  std::string("\1\2\3E\3", 5));
	f.file_size = 257;
	EXPECT_EQ(req(RUK_IOC_EEPROM_UPDATE, &f), -EINVAL);
}

TEST_F(FirmwareTest, SsdFirmwareBytesAreKept)
{
	const char image[] = "FWIMAGE";
	// Length 7 leaves out the literal's terminating NUL, so the kept file equals the text exactly.
	file_info_t f{reinterpret_cast<u8_t *>(const_cast<char *>(image)), 7, 0};
	ASSERT_EQ(req(RUK_IOC_SSD_FW_UPDATE, &f), 0);
	EXPECT_EQ(read_file(card_path(card_, card_ssd_fw_file)), "FWIMAGE");
	f.file_size = 0;
	EXPECT_EQ(req(RUK_IOC_SSD_FW_UPDATE, &f), -EINVAL);
	EXPECT_NE(log().find("SSD_FW_UPDATE {file_size=7} = 0\n"), std::string::npos);
}

TEST_F(FirmwareTest, TextsAreTerminatedInsideTheirBuffers)
{
	std::vector<char> ver(RUK_FW_VER_BUF_LEN, 'x');
	ASSERT_EQ(req(RUK_IOC_GET_FW_VER, ver.data()), 0);
	EXPECT_STREQ(ver.data(), "RUK-FW 2.4.1");
	std::vector<char> dump(RUK_DMA_DUMP_LEN, 'x');
	ASSERT_EQ(req(RUK_IOC_DMA_DUMP, dump.data()), 0);
	EXPECT_NE(std::memchr(dump.data(), '\0', dump.size()), nullptr);
	// rfind limited to position 0 tests just the start of the text.
	EXPECT_EQ(std::string(dump.data()).rfind("DMA queue", 0), 0u);
}

TEST_F(FirmwareTest, FlashWindowSelectionIsTheCardsAndIsChecked)
{
	// Reads the selected sector number and the window bytes from the bus file, so each check
	// compares both at once.
	auto bus = [&]() {
		bus_state head{};
		EXPECT_TRUE(read_file_at(card_path(card_, card_bus_file), &head, sizeof head, 0));
		std::string shown(card_flash_sector, '\0');
		EXPECT_TRUE(read_file_at(card_path(card_, card_bus_file), shown.data(), shown.size(),
					 bus_window_off));
		return std::make_pair(head.sector, shown);
	};
	std::string flash = read_file(card_path(card_, card_flash_file));
	ASSERT_EQ(req(RUK_IOC_SET_FLASH_WINDOW, 0x6C0000), 0);
	EXPECT_EQ(bus(), std::make_pair(0x6C0000u, flash.substr(0x6C0000, card_flash_sector)));
	ASSERT_EQ(req(RUK_IOC_SET_FLASH_WINDOW, 0x220001), 0);
	EXPECT_EQ(bus(), std::make_pair(0x220000u, flash.substr(0x220000, card_flash_sector)))
		<< "an offset inside a sector shows the sector";
	// 0x100000000 would become 0, a good offset, if it were cut to 32 bits before the range check.
	for (unsigned long bad : {0x800000ul, 0x100000000ul})
		EXPECT_EQ(req(RUK_IOC_SET_FLASH_WINDOW, bad), -EINVAL) << bad;
	EXPECT_EQ(bus().first, 0x220000u) << "a refused selection changes nothing";
	EXPECT_NE(log().find("SET_FLASH_WINDOW 0x6c0000 = 0\n"), std::string::npos);
}

TEST_F(FirmwareTest, FaultRuleFailsTheRequestBeforeTheHandler)
{
	std::string err;
	// The rule lets one FW_RESET pass, fails the next, and is then used up. The two zeros are its
	// seen and fired counts, which the pipeline saves back.
	ASSERT_TRUE(faults_save(card_, {{"FW_RESET", ETIME, 1, 1, 0, 0}}, err)) << err;
	EXPECT_EQ(req(RUK_IOC_FW_RESET), 0);
	EXPECT_EQ(req(RUK_IOC_FW_RESET), -ETIME);
	EXPECT_EQ(req(RUK_IOC_FW_RESET), 0);
	// Three requests but two resets: the failed one never reached the handler.
	EXPECT_EQ(load().rec.counters.fw_reset, 2u);
	EXPECT_EQ(log(), "FW_RESET 0 = 0\nFW_RESET 0 = -1 ETIME\nFW_RESET 0 = 0\n");
	fault_rules rules;
	ASSERT_TRUE(faults_load(card_, rules, err));
	EXPECT_EQ(rules[0].seen, 3u);
	EXPECT_EQ(rules[0].fired, 1u);
}

TEST_F(FirmwareTest, MissingStateIsEio)
{
	::unlink(card_path(card_, card_state_file).c_str());
	// PING needs nothing from the state, yet it fails, because the pipeline loads the state for it
	// too.
	EXPECT_EQ(req(RUK_IOC_PING), -EIO);
}
