/*
 * The information, backup, event, error-block and thermal reports against
 * the emulated card: which pieces appear for which card state, the
 * placeholders for values outside their tables, what a failed request
 * leaves, and reports cut off by a short buffer.
 */
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>
#include <string>
#include <vector>
#include <gmock/gmock.h>
#include "ruklib.h"
#include "ruk_vpd.h"
#include "card_fixture.h"

using namespace ruk_internal;

using testing::HasSubstr;
using testing::Not;

namespace {

// Larger than any full report these tests compare, so a cut-off text appears only where a test
// passes a smaller length of its own.
constexpr u32_t REPORT_LEN = 32768;

// Tests act on the card in two ways: sim_ok() changes the emulated card's state or plants a
// failing request, and report() or info() then runs a library call on the open descriptor and
// hands back its text. Settings stay in force from one sim_ok() to the next within a test, so
// later steps build on earlier ones.
class ReportTest : public OpenCardTest {
protected:
	void SetUp() override
	{
		OpenCardTest::SetUp();
		// Calendar times in the expected texts are UTC, for example 1700000000 as 2023-11-14
		// 22:13:20. Without this, the results would depend on the time zone of the machine running
		// the tests; tzset() makes the C library take up the new value.
		setenv("TZ", "UTC", 1);
		tzset();
	}

	/* Runs a report into a fresh buffer; the board-id fallback messages are not checked here. */
	std::string report(int (*fn)(int, char *, u32_t, int), int flag, int expect = 0,
			   u32_t length = REPORT_LEN)
	{
		// The buffer starts as zeros and the result ends at the first zero byte, so a call that
		// writes nothing yields "". The result check does not stop the helper, so a call expected
		// to fail still returns the text it left.
		std::vector<char> buf(length, '\0');
		EXPECT_EQ(fn(fd_, buf.data(), length, flag), expect);
		return std::string(buf.data());
	}

	std::string info(u32_t verbose, int expect = 0)
	{
		// ruk_print_info() takes its verbose argument as u32_t while report() wants a function
		// with an int flag. The lambda bridges the two, and it must capture nothing, or it would
		// not convert to a plain function pointer.
		return report(
			[](int fd, char *b, u32_t l, int v) {
				return ruk_print_info(fd, b, l, static_cast<u32_t>(v));
			},
			static_cast<int>(verbose), expect);
	}

	/* A version-2 VPD record naming the board revision, so the board id comes from it. */
	void program_board(u8_t major, u8_t minor)
	{
		ruk_vpd_t vpd;
		// Fields not set below, and any padding, must hold known bytes, because the whole struct
		// goes to flash.
		memset(&vpd, 0, sizeof(vpd));
		vpd.v_magic = RUK_VPD_MAGIC;
		vpd.v_vpd_major = 2;
		vpd.v_board_major = major;
		vpd.v_board_minor = minor;
		// Taken once the other fields are set; a field changed after this line would leave the
		// record with a stale checksum.
		vpd.v_checksum = vpd_v2_calc_checksum(&vpd);
		// Writes the emulated card's flash file directly, with no driver request involved. A
		// failed ASSERT in here leaves only this helper, not the test that called it.
		int f = open((card_ + "/flash.bin").c_str(), O_WRONLY);
		ASSERT_GE(f, 0);
		ASSERT_EQ(pwrite(f, &vpd, sizeof(vpd), RUK_VPD_V2_FLASH_OFF),
			  static_cast<ssize_t>(sizeof(vpd)));
		close(f);
	}
};

}  // namespace

TEST_F(ReportTest, ShortReportObjectsInOrder)
{
	std::string r = info(0);
	const std::vector<std::string> objects = {
		"{\"serialNumbers\":{", ",\"versions\":{", ",\"firmwareUptime\":{", ",\"status\":{",
		",\"supercap\":{", ",\"dram\":{", ",\"ssd\":{", ",\"events\":{", ",\"temperature\":{",
	};
	size_t at = 0;
	for (const auto &o : objects) {
		// Each search starts where the previous object was found, so an object that is present but
		// too early counts as missing. This checks the order as well as the presence.
		size_t found = r.find(o, at);
		ASSERT_NE(found, std::string::npos) << o;
		at = found;
	}
	// back() needs a non-empty string, which the ASSERTs in the loop have already established.
	EXPECT_EQ(r.back(), '}');
	EXPECT_THAT(r, Not(HasSubstr("clockSettings")));
	EXPECT_THAT(r, Not(HasSubstr("backupLog")));
	EXPECT_THAT(r, Not(HasSubstr("maximumVoltage")));
	EXPECT_THAT(r, Not(HasSubstr("alertTemperature")));
	EXPECT_THAT(r, HasSubstr("\"versions\":{\"driver\":\"1.2.3\""));
	EXPECT_THAT(r, HasSubstr("\"firmwareUptime\":{\"time\":\"1 day 02:03:04\"}"));
}

TEST_F(ReportTest, VerboseAddsClocksVoltagesAlertAndBackupLog)
{
	std::string r = info(1);
	// The expected text runs on into firmwareUptime, which fixes the place of the clock settings
	// directly before it, not just their presence.
	EXPECT_THAT(r, HasSubstr(",\"clockSettings\":{\"ddr\":\"800 MHz\",\"internalBus\":\"250 MHz\""
				 ",\"socCPU\":\"1000 MHz\"},\"firmwareUptime\""));
	EXPECT_THAT(r, HasSubstr(",\"maximumVoltage\":\"5100 mV\",\"minimumVoltage\":\"4500 mV\""
				 ",\"trimVoltage\":\"25 mV\"}"));
	// Closing the temperature object and opening backupLog in one string shows that the alert
	// temperature comes last in its object and that the backup log follows at once.
	EXPECT_THAT(r, HasSubstr(",\"alertTemperature\":\"75 C\"},\"backupLog\":{"
				 "\"backupStatus\":\"Completed\""));
	// One brace closes the backup log and one the report, so nothing comes after the log.
	EXPECT_EQ(r.substr(r.size() - 2), "}}");
}

/* Data that is not valid brings the verbose pieces, but not the clock settings. */
TEST_F(ReportTest, InvalidDataForcesVerbosePieces)
{
	sim_ok({"set", "info.r_flags=0x1"});
	std::string r = info(0);
	EXPECT_THAT(r, Not(HasSubstr("clockSettings")));
	EXPECT_THAT(r, HasSubstr("\"maximumVoltage\""));
	EXPECT_THAT(r, HasSubstr("\"alertTemperature\""));
	EXPECT_THAT(r, HasSubstr("\"backupLog\""));
	EXPECT_THAT(r, HasSubstr("\"dataValid\":\"No (10 min Power cycle needed)\""));
}

TEST_F(ReportTest, CapacitanceTexts)
{
	struct cap_case {
		const char *cap, *design, *life;
		const char *text;
	};
	// The percentage is capacitance over design capacitance with two decimals: 9801 of 10000 gives
	// 98.01, and 65535 of 1 gives 6553500.00 without being capped. A design value of 0 gives 0.00
	// instead of a division by zero. The health word follows r_sc_life and not the percentage:
	// 98.00 with life 2 is Good, while 98.01 with life 3 is Fair. Life values 0 and 9 have no
	// word.
	const std::vector<cap_case> cases = {
		{"0", "40", "1", ",\"capacitance\":\"Health Check Not Done\",\"designCap\":\"40 F\""},
		{"49", "50", "2",
		 ",\"capacitance\":\"49 F\",\"capacitancePercent\":\"98.00\",\"health\":\"Good\""},
		{"9801", "10000", "3", ",\"capacitancePercent\":\"98.01\",\"health\":\"Fair\""},
		{"9805", "10000", "5", ",\"capacitancePercent\":\"98.05\",\"health\":\"Degraded\""},
		{"38", "0", "4", ",\"capacitancePercent\":\"0.00\",\"health\":\"Low\",\"designCap\":\"0 F\""},
		{"38", "40", "9", ",\"health\":\"(Invalid Health Indicator)\""},
		{"38", "40", "0", ",\"health\":\"(Invalid Health Indicator)\""},
		{"65535", "1", "1", ",\"capacitancePercent\":\"6553500.00\""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// All three values are set for every row, since whatever a row leaves out would carry over
		// from the row before.
		sim_ok({"set", std::string("info.r_sc_cap=") + c.cap,
			std::string("info.r_sc_design_cap=") + c.design,
			std::string("info.r_sc_life=") + c.life});
		std::string r = info(0);
		EXPECT_THAT(r, HasSubstr(c.text));
		// A capacitance of 0 means there is no measurement to judge, so percentage and health are
		// left out even though r_sc_life holds 1 here.
		if (std::string(c.cap) == "0") {
			EXPECT_THAT(r, Not(HasSubstr("capacitancePercent")));
			EXPECT_THAT(r, Not(HasSubstr("\"health\"")));
		}
	}
}

TEST_F(ReportTest, StatusBytesOutsideTheirTablesShowUnknown)
{
	struct status_case {
		const char *setting;
		const char *text;
	};
	// Rows pair the last value a table knows with the first one past it, such as 4 and 5 for the
	// supercap or 6 and 7 for the SSD. Earlier settings stay in place, which does no harm because
	// each row looks only at its own field.
	const std::vector<status_case> cases = {
		{"status.r_scap_stat=4", "\"supercap\":{\"status\":\"Degraded\""},
		{"status.r_scap_stat=5", "\"supercap\":{\"status\":\"Unknown\""},
		{"status.r_scap_stat=255", "\"supercap\":{\"status\":\"Unknown\""},
		{"status.r_ssd_stat=6", "\"ssd\":{\"status\":\"End Of Life Reached\""},
		{"status.r_ssd_stat=7", "\"ssd\":{\"status\":\"Unknown\""},
		{"status.r_post_res=2", "\"memoryTest\":\"Failed\""},
		{"status.r_post_res=3", "\"memoryTest\":\"Unknown\""},
		{"status.r_post_res=0", "\"memoryTest\":\"Skipped\""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.setting);
		sim_ok({"set", c.setting});
		EXPECT_THAT(info(0), HasSubstr(c.text));
	}
}

TEST_F(ReportTest, SerialNumberCleanedAndCut)
{
	// The doubled backslashes hand the set command the text \xff, not the byte itself. The report
	// ends the serial at that point and drops the readable letters behind it too.
	sim_ok({"set", "info.r_sn=RK24\\xff\\xffGARBAGE"});
	EXPECT_THAT(info(0), HasSubstr("\"device\":\"RK24\""));
	// 24 letters go in and 23 come out, the final X being lost.
	sim_ok({"set", "info.r_sn=ABCDEFGHIJKLMNOPQRSTUVWX"});
	EXPECT_THAT(info(0), HasSubstr("\"device\":\"ABCDEFGHIJKLMNOPQRSTUVW\""));
}

TEST_F(ReportTest, SsdSerialShownUpToBoardRevisionTwo)
{
	sim_ok({"board", "erase", "v2", "v1", "serial"});  // a card without board data
	EXPECT_THAT(info(0), HasSubstr("\"ssd\":\"RS2411A0457         \"}"));
	EXPECT_THAT(info(0), HasSubstr("\"boardRevision\":\"0.0\""));
	// Major revision 2 is the last that shows the SSD serial; the erased card above counts as 0.0
	// and so shows it as well. The serial's trailing blanks are kept.
	program_board(2, 0);
	EXPECT_THAT(info(0), HasSubstr("\"ssd\":\"RS2411A0457         \"}"));
	program_board(3, 1);
	std::string r = info(0);
	// The text spans the whole serialNumbers object up to versions, which proves the SSD serial is
	// gone. Searching for the key "ssd" alone would not do, because the report also has an ssd
	// status object.
	EXPECT_THAT(r, HasSubstr("{\"serialNumbers\":{\"device\":\"RK2411000123\"},\"versions\""));
	EXPECT_THAT(r, HasSubstr("\"boardRevision\":\"3.1\""));
}

TEST_F(ReportTest, OptionalTimesAndHealthCheckProgress)
{
	// Zero stands for a time that is not known, and the report then leaves out the key altogether
	// instead of printing 1970.
	sim_ok({"set", "info.r_sc_next_hchk=0", "info.r_host_time=0"});
	std::string r = info(0);
	EXPECT_THAT(r, Not(HasSubstr("nextHealthCheck")));
	EXPECT_THAT(r, Not(HasSubstr("calendarTime")));
	// The lower-case h matters: this pattern cannot match nextHealthCheck, so it tests the
	// progress entry by itself.
	EXPECT_THAT(r, Not(HasSubstr("healthCheck\"")));

	// The next check is 86400 seconds after the host time, exactly one day, so both dates show the
	// same time of day.
	sim_ok({"set", "info.r_host_time=1700000000", "info.r_sc_next_hchk=1700086400",
		"info.r_flags=0x20E", "info.r_sc_calib_progress=40"});
	r = info(0);
	EXPECT_THAT(r, HasSubstr("\"time\":\"1 day 02:03:04\",\"calendarTime\":\"2023-11-14 22:13:20\"}"));
	EXPECT_THAT(r, HasSubstr(",\"healthCheck\":\"In Progress (40 % complete)\""
				 ",\"nextHealthCheck\":\"2023-11-15 22:13:20\""));
}

/*
 * Every value the report shows is read before the first character is
 * written: a request that fails ends the report with its message and its
 * errno, the buffer untouched, whatever the request and the form.
 */
TEST_F(ReportTest, AnyFailedReadFailsTheReportAndWritesNothing)
{
	struct row {
		const char *request;
		const char *err_name;
		int err;
		u32_t verbose;
		const char *message;
	};
	const row rows[] = {
		{"DRV_VERSION", "EIO", EIO, 0, "DRV_VERSION call failed!\nioctl: Input/output error\n"},
		{"DRV_VERSION", "ETIME", ETIME, 1, "DRV_VERSION call failed!\nioctl: Timer expired\n"},
		{"SET_FLASH_WINDOW", "EIO", EIO, 0, "remap error\n"},
		{"MMAP_FLASH", "ENOMEM", ENOMEM, 1, "mmap error\n"},
		{"GET_BACKUP_STATS", "EIO", EIO, 1, "Get Backup Stats failed: -1\nioctl: Input/output error\n"},
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.request);
		sim_ok({"fail", r.request, r.err_name, "--times", "1"});
		// Filled with a visible letter so that even a lone terminator written at the start would
		// be noticed; info() starts from zeros and could not tell.
		std::vector<char> buf(REPORT_LEN, 'Z');
		testing::internal::CaptureStderr();
		errno = 0;
		EXPECT_EQ(ruk_print_info(fd_, buf.data(), REPORT_LEN, r.verbose), -1);
		// Saved before the captured output is fetched, since that library call may change errno.
		int err = errno;
		EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(r.message));
		EXPECT_EQ(err, r.err);
		EXPECT_EQ(buf[0], 'Z');
		// Removes a fault that was not used up, so that it cannot hit the next row.
		sim_ok({"fail", "--clear"});
	}
}

/* Only the forms that show the backup log ask for it. */
TEST_F(ReportTest, BackupStatisticsFailOnlyTheFormsThatShowThem)
{
	// No --times here: the fault has to outlast several calls, as both failing forms below must
	// meet it.
	sim_ok({"fail", "GET_BACKUP_STATS", "EIO"});
	EXPECT_THAT(info(0), HasSubstr("\"temperature\""));
	testing::internal::CaptureStderr();
	info(1, -1);
	// With these flags the short form includes the backup log as well, so it now needs the
	// statistics and fails like the verbose one.
	sim_ok({"set", "info.r_flags=0x10F"});
	info(0, -1);
	EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Get Backup Stats failed: -1\n"));
}

/* Board data that was read and names no revision is a board of 0.0, not a failure. */
TEST_F(ReportTest, BoardWithoutDataShowsZeroRevision)
{
	sim_ok({"board", "erase", "v2", "v1", "serial"});
	testing::internal::CaptureStderr();
	// info() also expects a result of 0, so the message on stderr goes along with a report that
	// succeeds.
	std::string r = info(0);
	EXPECT_THAT(testing::internal::GetCapturedStderr(),
		    HasSubstr("Serial number not programmed. Cannot determine board id!\n"));
	EXPECT_THAT(r, HasSubstr("\"boardRevision\":\"0.0\""));
}

TEST_F(ReportTest, FailedInfoOrStatusWritesNothing)
{
	sim_ok({"fail", "GET_INFO", "ETIME", "--times", "1"});
	std::vector<char> buf(REPORT_LEN, 'Z');
	errno = 0;
	EXPECT_EQ(ruk_print_info(fd_, buf.data(), REPORT_LEN, 0), -1);
	EXPECT_EQ(errno, ETIME);
	EXPECT_EQ(buf[0], 'Z');

	// GET_INFO works again here, so the call gets as far as the status request. The buffer can be
	// reused because the first failure left it untouched.
	sim_ok({"fail", "GET_STATUS", "EIO", "--times", "1"});
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_print_info(fd_, buf.data(), REPORT_LEN, 0), -1);
	EXPECT_THAT(testing::internal::GetCapturedStderr(),
		    HasSubstr("Get dev status failed!\nioctl: Input/output error\n"));
	EXPECT_EQ(buf[0], 'Z');
}

TEST_F(ReportTest, ShortBufferDropsPiecesButStaysTerminated)
{
	// Length 1 has room for the terminator alone. The 16 extra bytes are a guard: they must still
	// be Z afterwards, and the terminator must lie inside the length the call was given. A cut
	// report still returns 0.
	for (u32_t len : {1u, 2u, 100u, 700u, 1500u}) {
		SCOPED_TRACE(len);
		std::vector<char> buf(len + 16, 'Z');
		EXPECT_EQ(ruk_print_info(fd_, buf.data(), len, 1), 0);
		EXPECT_NE(memchr(buf.data(), '\0', len), nullptr);
		EXPECT_EQ(std::string(buf.data() + len, 16), std::string(16, 'Z'));
	}
}

TEST_F(ReportTest, BackupLogText)
{
	// The offset counts 8-byte words: 0xFFFFFFFF of them are 0x7FFFFFFF8 bytes, or 32767 whole MB.
	// The product does not fit in 32 bits, so this value would expose a narrow multiplication.
	sim_ok({"set", "backup.b_completed=0", "backup.b_ddr_offset=0xFFFFFFFF",
		"backup.b_err_count=3", "backup.b_sbe_cnt=7", "backup.b_dbe_cnt=1"});
	char buf[2048];
	int n = ruk_print_backup_log(fd_, buf, sizeof(buf));
	const std::string want =
		",\"backupLog\":{\"backupStatus\":\"INCOMPLETE\",\"ioErrorCount\":\"3\""
		",\"dramOffset\":\"32767 MB\""
		",\"progress0Percent\":\"0 s (minIOTime: 40 us, maxIOTime: 850 us)\""
		",\"progress25Percent\":\"3 s (minIOTime: 42 us, maxIOTime: 900 us)\""
		",\"progress50Percent\":\"6 s (minIOTime: 41 us, maxIOTime: 870 us)\""
		",\"progress75Percent\":\"9 s (minIOTime: 40 us, maxIOTime: 910 us)\""
		",\"ssdFlushTime\":\"1 s\",\"backupEnd\":\"12 s\",\"supercapDuration\":\"35 s\""
		",\"supercapStartVoltage\":\"4900 mV\",\"supercapEndVoltage\":\"3100 mV\""
		",\"dramSingleBitErrors\":\"7\",\"dramMultiBitErrors\":\"1\"}";
	EXPECT_EQ(std::string(buf), want);
	// The result is the length of the text without its terminator. The text begins with a comma
	// because it is a piece meant to follow other objects in a report.
	EXPECT_EQ(n, static_cast<int>(want.size()));

	sim_ok({"fail", "GET_BACKUP_STATS", "ETIME", "--times", "1"});
	testing::internal::CaptureStderr();
	EXPECT_EQ(ruk_print_backup_log(fd_, buf, sizeof(buf)), -1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Get Backup Stats failed: -1\nioctl: Timer expired\n");
}

TEST_F(ReportTest, EventReportShowsAndClearsWhatItShowed)
{
	const std::string two =
		"[____-__-__ __:__:02]: FW Bootup                                - Cold Boot\n"
		"[____-__-__ __:__:35]: Device Write Ready                       - 0x0000110E\n";
	EXPECT_EQ(report(ruk_print_events, 0), two);
	EXPECT_EQ(sim_show("events.e_rd_ptr"), "0");
	EXPECT_EQ(report(ruk_print_events, 1), two);
	EXPECT_EQ(sim_show("events.e_rd_ptr"), "2");

	// Empties the request log so the search below sees only the next call. With no event to show,
	// even a clearing report must not send a read pointer.
	sim_ok({"log", "--clear"});
	EXPECT_EQ(report(ruk_print_events, 1), "No new event\n");
	EXPECT_EQ(request_log().find("SET_EVENT_RD_PTR"), std::string::npos);
}

TEST_F(ReportTest, EventReportFailures)
{
	// 1024 is 0x400, one past the highest pointer 0x3FF. The report is refused as a whole, with no
	// text.
	sim_ok({"set", "events.e_wr_ptr=1024"});
	testing::internal::CaptureStderr();
	EXPECT_EQ(report(ruk_print_events, 1, -1), "");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		  "Event Log Pointers out of range! rd: 0x00000000, wr: 0x00000400, max: 0x000003FF\n");

	// The pointer is made valid again, so the failure that follows comes from the request and not
	// from the range check.
	sim_ok({"set", "events.e_wr_ptr=2"});
	sim_ok({"fail", "GET_EVENT_LOG", "ETIME", "--times", "1"});
	errno = 0;
	EXPECT_EQ(report(ruk_print_events, 0, -1), "");
	EXPECT_EQ(errno, ETIME);
}

/*
 * A clear the card refuses is the call's failure, with the report in the
 * buffer all the same: the entries stay for next time, and the caller knows.
 */
TEST_F(ReportTest, RefusedClearFailsAfterTheReport)
{
	sim_ok({"fail", "SET_EVENT_RD_PTR", "EIO", "--times", "1"});
	errno = 0;
	EXPECT_THAT(report(ruk_print_events, 1, -1), HasSubstr("FW Bootup"));
	EXPECT_EQ(errno, EIO);
	EXPECT_EQ(sim_show("events.e_rd_ptr"), "0");

	sim_ok({"fail", "CLEAR_THERMAL_LOG", "EIO", "--times", "1"});
	errno = 0;
	EXPECT_THAT(report(ruk_print_thermal_log, 1, -1), HasSubstr("01:00:00"));
	EXPECT_EQ(errno, EIO);
	EXPECT_EQ(sim_show("thermal.count"), "3");
}

TEST_F(ReportTest, BadBlockList)
{
	// ruk_print_bad_blks() has no flag, so the lambda drops the one report() passes.
	auto bad_blks = [](int fd, char *b, u32_t l, int) { return ruk_print_bad_blks(fd, b, l); };
	EXPECT_EQ(report(bad_blks, 0), "Device recorded 0 errors\n");

	// Offsets are in 8-byte words and are shown in bytes: 0x100 becomes 0x800, and 0xFFFFFFFF
	// becomes 0x7fffffff8, which needs more than 32 bits. Entry 2 has offset 0 and entry 3 has
	// size 0, yet both are listed, since only both being zero ends the list. The closing line
	// therefore counts 4, not the 5 set here.
	sim_ok({"set", "errblks.count=5", "errblks[0].e_qword_off=0x100", "errblks[0].e_blk_size=0x800",
		"errblks[0].e_err_op=1", "errblks[1].e_qword_off=0xFFFFFFFF",
		"errblks[1].e_blk_size=0xFFFFFF", "errblks[1].e_err_op=3", "errblks[2].e_blk_size=8",
		"errblks[2].e_err_op=4", "errblks[3].e_qword_off=1", "errblks[3].e_err_op=255",
		"errblks[4].e_err_op=2"});
	/* Entry 4 has offset and size 0: the list ends there whatever its type says. */
	EXPECT_EQ(report(bad_blks, 0),
		  "[0] offset: 0x0000000800 size: 0x00000800, op: DMA Error\n"
		  "[1] offset: 0x07fffffff8 size: 0x00ffffff, op: SSD Read Error\n"
		  "[2] offset: 0x0000000000 size: 0x00000008, op: Unknown\n"
		  "[3] offset: 0x0000000008 size: 0x00000000, op: Unknown\n"
		  "Device recorded 4 errors\n");

	sim_ok({"fail", "GET_ERR_BLKS", "ETIME", "--times", "1"});
	errno = 0;
	EXPECT_EQ(report(bad_blks, 0, -1), "");
	EXPECT_EQ(errno, ETIME);
}

TEST_F(ReportTest, ThermalLogShowsAndDropsWhatItShowed)
{
	const std::string three = "            Timestamp   Avg   Max (HR)   Min (HR)\n"
				  "[____-__-__ 01:00:00]   40C   44C (14)   36C (04)\n"
				  "[____-__-__ 02:00:00]   41C   45C (14)   37C (04)\n"
				  "[____-__-__ 03:00:00]   42C   46C (14)   38C (04)\n";
	EXPECT_EQ(report(ruk_print_thermal_log, 0), three);
	EXPECT_EQ(sim_show("thermal.count"), "3");
	EXPECT_EQ(report(ruk_print_thermal_log, 1), three);
	EXPECT_EQ(sim_show("thermal.count"), "0");
	sim_ok({"log", "--clear"});
	EXPECT_EQ(report(ruk_print_thermal_log, 1), "No entries in thermal log\n");
	EXPECT_EQ(request_log().find("CLEAR_THERMAL_LOG"), std::string::npos);

	sim_ok({"fail", "GET_THERMAL_LOG", "EIO", "--times", "1"});
	EXPECT_EQ(report(ruk_print_thermal_log, 0, -1), "");
}

/*
 * The report without consuming: it counts the events whose whole lines it
 * holds, a short buffer stops at the first line that does not fit, and
 * nothing is consumed until the caller clears by that count.
 */
TEST_F(ReportTest, EventReportCountsWholeLinesAndConsumesNothing)
{
	const std::string first =
		"[____-__-__ __:__:02]: FW Bootup                                - Cold Boot\n";
	std::vector<char> buf(REPORT_LEN, '\0');
	// A value no report here would give, so a call that fails to set the count is caught.
	u32_t shown = 99;
	ASSERT_EQ(ruk_report_events(fd_, buf.data(), REPORT_LEN, &shown), 0);
	EXPECT_EQ(shown, 2u);
	EXPECT_EQ(std::string(buf.data()).substr(0, first.size()), first);

	/* Room for the first line and part of the second: one line, one event. */
	u32_t cut = static_cast<u32_t>(first.size()) + 20;
	std::vector<char> small(cut, '\0');
	ASSERT_EQ(ruk_report_events(fd_, small.data(), cut, &shown), 0);
	EXPECT_EQ(std::string(small.data()), first);
	EXPECT_EQ(shown, 1u);
	EXPECT_EQ(sim_show("events.e_rd_ptr"), "0");

	// Clearing by the count of the cut report moves the read pointer from 0 to 1, so the event
	// that did not fit is the first one in the next report.
	ASSERT_EQ(ruk_clear_events(fd_, shown), 0);
	EXPECT_EQ(sim_show("events.e_rd_ptr"), "1");
	ASSERT_EQ(ruk_report_events(fd_, buf.data(), REPORT_LEN, &shown), 0);
	EXPECT_EQ(shown, 1u);
	EXPECT_THAT(std::string(buf.data()), Not(HasSubstr("FW Bootup")));

	ASSERT_EQ(ruk_clear_events(fd_, shown), 0);
	ASSERT_EQ(ruk_report_events(fd_, buf.data(), REPORT_LEN, &shown), 0);
	EXPECT_EQ(std::string(buf.data()), "No new event\n");
	// The "No new event" line is text but not an event, so it adds nothing to the count.
	EXPECT_EQ(shown, 0u);
}

/* The old call with clear drops only the lines a short buffer showed. */
TEST_F(ReportTest, ShortEventReportConsumesOnlyWhatItShowed)
{
	// Enough for the first line but not for the second as well, so only one event is shown and
	// consumed.
	const u32_t cut = 100;
	EXPECT_EQ(report(ruk_print_events, 1, 0, cut),
		  "[____-__-__ __:__:02]: FW Bootup                                - Cold Boot\n");
	EXPECT_EQ(sim_show("events.e_rd_ptr"), "1");
}

TEST_F(ReportTest, ThermalReportCountsWholeLinesAndDropsNothing)
{
	const std::string head = "            Timestamp   Avg   Max (HR)   Min (HR)\n"
				 "[____-__-__ 01:00:00]   40C   44C (14)   36C (04)\n";
	std::vector<char> buf(REPORT_LEN, '\0');
	u32_t shown = 99;
	ASSERT_EQ(ruk_report_thermal_log(fd_, buf.data(), REPORT_LEN, &shown), 0);
	EXPECT_EQ(shown, 3u);
	EXPECT_EQ(sim_show("thermal.count"), "3");

	// Room for the heading, the first entry and ten characters of the second. The heading is not
	// counted, so one entry is shown.
	u32_t cut = static_cast<u32_t>(head.size()) + 10;
	std::vector<char> small(cut, '\0');
	ASSERT_EQ(ruk_report_thermal_log(fd_, small.data(), cut, &shown), 0);
	EXPECT_EQ(std::string(small.data()), head);
	EXPECT_EQ(shown, 1u);
	// The same cut through the clearing call drops just the entry it printed, taking the log from
	// 3 to 2.
	EXPECT_EQ(report(ruk_print_thermal_log, 1, 0, cut), head);
	EXPECT_EQ(sim_show("thermal.count"), "2");

	sim_ok({"fail", "GET_THERMAL_LOG", "EIO", "--times", "1"});
	EXPECT_EQ(ruk_report_thermal_log(fd_, buf.data(), REPORT_LEN, &shown), -1);
	// A failed report resets the count, which was 1 from the call before, so a caller that clears
	// by it drops nothing unseen.
	EXPECT_EQ(shown, 0u);
}
