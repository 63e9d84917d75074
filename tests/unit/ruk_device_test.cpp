/*
 * Device queries and controls against the emulated card: what each passes
 * up on failure, which outputs it leaves alone, and the few rules on sizes
 * and bits.
 */
#include <errno.h>
#include <string.h>
#include <fstream>
#include <functional>
#include <vector>
#include "ruklib.h"
#include "card_fixture.h"

// An empty subclass gives these tests a suite name of their own; the open descriptor fd_, the card
// folder card_ and the simulator helpers come from OpenCardTest.
class DeviceTest : public OpenCardTest {};

TEST_F(DeviceTest, DevCountCountsVisibleCards)
{
	// Neither expected count is 99, so a query that returned 0 without writing its output would be
	// caught.
	uint32_t count = 99;
	ASSERT_EQ(ruk_get_dev_count(fd_, &count), 0);
	EXPECT_EQ(count, 1u);

	std::string second = make_card("second");
	// The second count goes through the same open fd_, so it must follow the cards visible now,
	// not those present when the descriptor was opened.
	show_cards({{"/dev/tvruk0", card_}, {"/dev/tvruk1", second}});
	ASSERT_EQ(ruk_get_dev_count(fd_, &count), 0);
	EXPECT_EQ(count, 2u);
}

/* A failed request leaves every output argument at 0. */
TEST_F(DeviceTest, OutputsStayZeroWhenRequestFails)
{
	struct query_case {
		const char *request;
		int expected;  /* result the function gives */
		// The queries differ in signature; a lambda adapts each to a descriptor and one output.
		std::function<int(int, uint32_t *)> call;
	};
	// Being static, the array can be used in a lambda without a capture.
	static ruk_temprec_t recs[RUK_THERMAL_MAX_RECS];
	const std::vector<query_case> cases = {
		{"GET_DEV_COUNT", -1, [](int fd, uint32_t *out) { return ruk_get_dev_count(fd, out); }},
		{"GET_ALERT", -1, [](int fd, uint32_t *out) { return ruk_get_dev_alert(fd, out); }},
		{"GET_THERMAL_LOG", -1,
		 [](int fd, uint32_t *out) { return ruk_read_thermal_log(fd, recs, out); }},
		{"WAIT_ALERTS", -1,
		 [](int fd, uint32_t *out) {
			 // This query has a second output that the loop below cannot see. A cause left
			 // non-zero turns the result into -1000, which fails the comparison with -1.
			 uint32_t cause = 77;
			 int ret = ruk_wait_on_alerts(fd, out, &cause, 10);
			 return cause == 0 ? ret : -1000;
		 }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.request);
		// The fault is armed for one request, so it is used up before the next row runs.
		sim_ok({"fail", c.request, "EIO", "--times", "1"});
		uint32_t out = 77;
		errno = 0;
		EXPECT_EQ(c.call(fd_, &out), c.expected);
		EXPECT_EQ(errno, EIO);
		EXPECT_EQ(out, 0u);
	}
}

/* These pass the driver's -1 and errno up unchanged, so ETIME survives. */
TEST_F(DeviceTest, RequestResultAndErrnoPassThrough)
{
	struct pass_case {
		const char *request;
		std::function<int(int)> call;
	};
	const std::vector<pass_case> cases = {
		{"PING", [](int fd) { return ruk_ping(fd); }},
		{"CLEAR_ALERT", [](int fd) { return ruk_clear_dev_alert(fd, 1); }},
		{"CLEAR_THERMAL_LOG", [](int fd) { return ruk_clear_thermal_log(fd, 1); }},
		{"SET_ATTR", [](int fd) { return ruk_set_attr(fd, RU_THERMAL_ALERT_TEMP, 70); }},
		{"GET_INFO",
		 [](int fd) {
			 ruk_info_t info;
			 return ruk_get_info(fd, &info);
		 }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.request);
		// The call has to succeed first; otherwise the -1 below could come from its arguments
		// instead of the injected ETIME.
		EXPECT_EQ(c.call(fd_), 0);
		sim_ok({"fail", c.request, "ETIME", "--times", "1"});
		errno = 0;
		EXPECT_EQ(c.call(fd_), -1);
		EXPECT_EQ(errno, ETIME);
	}
}

TEST_F(DeviceTest, GetInfoRejectsNullRecordWithoutRequest)
{
	EXPECT_EQ(ruk_get_info(fd_, nullptr), -EINVAL);
	// The null test must come before the request, so the log may not mention it.
	EXPECT_EQ(request_log().find("GET_INFO"), std::string::npos);
}

TEST_F(DeviceTest, GetInfoCopiesRecordOrLeavesItAlone)
{
	sim_ok({"set", "info.r_sn=RUK0001234", "info.r_flags=0x401", "info.r_temp_min_ts=42"});
	ruk_info_t info;
	// The fill value differs from what is set on the card, so matching fields must have been
	// copied.
	memset(&info, 0xAB, sizeof(info));
	ASSERT_EQ(ruk_get_info(fd_, &info), 0);
	EXPECT_STREQ(info.r_sn, "RUK0001234");
	EXPECT_EQ(info.r_flags, 0x401u);
	EXPECT_EQ(info.r_temp_min_ts, 42u);  /* the record's last field */

	sim_ok({"fail", "GET_INFO", "EIO"});
	ruk_info_t untouched, before;
	memset(&untouched, 0x5A, sizeof(untouched));
	before = untouched;
	EXPECT_EQ(ruk_get_info(fd_, &untouched), -1);
	// Comparing the whole record also catches a partial write.
	EXPECT_EQ(memcmp(&untouched, &before, sizeof(before)), 0);
}

TEST_F(DeviceTest, GetStatusKeepsOnlyTheStatusBytes)
{
	// write_ready is set to all ones so that, if it spilled into one of the four status bytes, the
	// exact values below would not match.
	sim_ok({"set", "status.r_post_res=2", "status.r_ssd_stat=5", "status.r_scap_stat=3",
		"status.r_scap_charge=64", "status.write_ready=0xFFFFFFFF"});
	ruk_status_t st;
	memset(&st, 0xEE, sizeof(st));
	ASSERT_EQ(ruk_get_status(fd_, &st), 0);
	EXPECT_EQ(st.r_post_res, 2);
	EXPECT_EQ(st.r_ssd_stat, 5);
	EXPECT_EQ(st.r_scap_stat, 3);
	EXPECT_EQ(st.r_scap_charge, 64);

	/* Any failure is -1, whatever the driver returned; the record stays. */
	sim_ok({"fail", "GET_STATUS", "ETIME"});
	// The successful call above filled the record, so it needs a new marker before the failing
	// one.
	memset(&st, 0xEE, sizeof(st));
	EXPECT_EQ(ruk_get_status(fd_, &st), -1);
	EXPECT_EQ(st.r_post_res, 0xEE);
}

TEST_F(DeviceTest, ThermalLogClearDropsRecordsFromTheStart)
{
	static ruk_temprec_t before[RUK_THERMAL_MAX_RECS], after[RUK_THERMAL_MAX_RECS];
	uint32_t n_before = 0, n_after = 0;
	ASSERT_EQ(ruk_read_thermal_log(fd_, before, &n_before), 0);
	// Record 1 of the old log is compared below, so one record would not be enough.
	ASSERT_GE(n_before, 2u) << "the default card keeps a few thermal records";
	ASSERT_EQ(ruk_clear_thermal_log(fd_, 1), 0);
	ASSERT_EQ(ruk_read_thermal_log(fd_, after, &n_after), 0);
	// Clearing one record from the start moves old record 1 to position 0 and shortens the log by
	// one.
	ASSERT_EQ(n_after, n_before - 1);
	EXPECT_EQ(memcmp(&after[0], &before[1], sizeof(ruk_temprec_t)), 0);
}

TEST_F(DeviceTest, AttributesRoundTripAndFailuresLeaveValue)
{
	ASSERT_EQ(ruk_set_attr(fd_, RU_THERMAL_ALERT_TEMP, 71), 0);
	u32_t value = 0;
	ASSERT_EQ(ruk_get_attr(fd_, RU_THERMAL_ALERT_TEMP, &value), 0);
	EXPECT_EQ(value, 71u);

	value = 1234;
	EXPECT_EQ(ruk_get_attr(fd_, 77, &value), -1);  /* not an attribute */
	EXPECT_EQ(value, 1234u);

	errno = 0;
	// Here the error arrives as -1 with errno set, unlike the null record in ruk_get_info, which
	// returns -EINVAL directly.
	EXPECT_EQ(ruk_set_attr(fd_, 77, 1), -1);
	EXPECT_EQ(errno, EINVAL);
}

class NvsramDumpTest : public OpenCardTest {
protected:
	/* Fills the card's NVSRAM with a known pattern, byte i = i * 7 + 3. */
	void fill_nvsram()
	{
		std::vector<char> pattern(RUK_NVSRAM_WIN_LEN);
		// Byte 0 is 3, byte 36 is 255 and byte 37 wraps to 6. As 7 is odd, the pattern repeats
		// only after 256 bytes.
		for (size_t i = 0; i < pattern.size(); i++)
			pattern[i] = static_cast<char>(i * 7 + 3);
		// The temporary stream closes at the end of this statement, so the bytes are in the file
		// before a test maps it.
		std::ofstream(card_ + "/nvsram.bin", std::ios::binary)
			.write(pattern.data(), static_cast<std::streamsize>(pattern.size()));
	}
};

TEST_F(NvsramDumpTest, CopiesAtMostTheWindowAndLeavesTheRest)
{
	fill_nvsram();
	// The buffer is 16 bytes longer than the window and its full size is passed, so the library
	// has to limit the copy itself.
	std::vector<u8_t> buf(RUK_NVSRAM_WIN_LEN + 16, 0xCC);
	ASSERT_EQ(ruk_nvsram_dump(fd_, buf.data(), static_cast<u32_t>(buf.size())), 0);
	// A step of 4099 samples the window at shifting page offsets; the expected byte grows by 21 a
	// step, from 3 to 24 and so on.
	for (size_t i = 0; i < RUK_NVSRAM_WIN_LEN; i += 4099)
		ASSERT_EQ(buf[i], static_cast<u8_t>(i * 7 + 3)) << "byte " << i;
	EXPECT_EQ(buf[RUK_NVSRAM_WIN_LEN - 1], static_cast<u8_t>((RUK_NVSRAM_WIN_LEN - 1) * 7 + 3));
	for (size_t i = RUK_NVSRAM_WIN_LEN; i < buf.size(); i++)
		ASSERT_EQ(buf[i], 0xCC) << "byte " << i;
}

TEST_F(NvsramDumpTest, ZeroLengthNullBufferAndMapFailure)
{
	u8_t byte = 0xCC;
	EXPECT_EQ(ruk_nvsram_dump(fd_, &byte, 0), 0);
	EXPECT_EQ(byte, 0xCC);
	// A null buffer gives -EINVAL, while the failed mapping below gives plain -1.
	EXPECT_EQ(ruk_nvsram_dump(fd_, nullptr, 16), -EINVAL);

	sim_ok({"fail", "MMAP_NVSRAM", "ENOMEM"});
	EXPECT_EQ(ruk_nvsram_dump(fd_, &byte, 1), -1);
}
