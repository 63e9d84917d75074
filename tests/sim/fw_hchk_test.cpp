/*
 * The supercap health check: a start, progress as the firmware's uptime
 * moves on, completion with a measured capacitance and health, the busy
 * answer while it runs, and the end a reset puts to it.
 */
#include "fw_fixture.h"
#include "firmware/fw_util.h"

class HealthCheckTest : public FwTest {
protected:
	// Loads the saved state anew on each call, so it reflects the latest request.
	bool running() { return (load().rec.info.r_flags & RUK_FLAG_HCHK_RUNNING) != 0; }
	// A request that makes the firmware catch up with its uptime.
	void poke()
	{
		u32_t v = 0;
		ASSERT_EQ(req(RUK_IOC_PING, &v), 0);
	}
};

TEST_F(HealthCheckTest, StartSetsTheFlagAndLogsTheVoltages)
{
	// The argument may be 0 or 1; 2 is refused before anything starts, so the next request still
	// finds no check running.
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 2), -EINVAL);
	ASSERT_EQ(req(RUK_IOC_SCAP_HCHK_START, 1), 0);
	card_state card = load();
	EXPECT_TRUE(card.rec.info.r_flags & RUK_FLAG_HCHK_RUNNING);
	EXPECT_EQ(card.rec.info.r_sc_calib_progress, 0);
	EXPECT_EQ(card.rec.scap.hchk_start, card.rec.info.r_uptime);
	// Two voltages share the data word, 4900 in the low half and 5000 in the high half.
	EXPECT_EQ(unread_after(2), (event_list{{RUKEV_SCAP_HCHK_START, 4900 | 5000u << 16}}));
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 0), -EBUSY);
}

TEST_F(HealthCheckTest, ProgressFollowsUptimeAndTheCheckCompletes)
{
	set({"scap.hchk_secs=100", "scap.hchk_cap=33"});
	ASSERT_EQ(req(RUK_IOC_SCAP_HCHK_START, 1), 0);
	// Progress is measured against the uptime at the start, so the test derives its later uptimes
	// from this value.
	u32_t start = load().rec.info.r_uptime;
	poke();
	EXPECT_EQ(load().rec.info.r_sc_calib_progress, 0) << "a frozen clock moves nothing";
	set({"info.r_uptime=" + std::to_string(start + 40)});
	poke();
	// 40 of the 100 seconds set above make 40 percent.
	EXPECT_EQ(load().rec.info.r_sc_calib_progress, 40);
	EXPECT_TRUE(running());
	set({"info.r_uptime=" + std::to_string(start + 100)});
	poke();
	card_state card = load();
	EXPECT_FALSE(running());
	EXPECT_EQ(card.rec.info.r_sc_calib_progress, 100);
	EXPECT_EQ(card.rec.info.r_sc_cap, 33);
	EXPECT_EQ(card.rec.info.r_sc_life, RUK_SC_GOOD) << "33 F of 40 F is 82 %";
	EXPECT_EQ(card.rec.info.r_sc_nr_calib, 4);
	// The next check is due 1209600 seconds, or 14 days, after the uptime at which this one
	// completed.
	EXPECT_EQ(card.rec.info.r_sc_next_hchk, start + 100 + 1209600);
	// Skips the new card's two events and the start event. The measured capacitance is in the low
	// half, the voltage in the high half.
	EXPECT_EQ(unread_after(3), (event_list{{RUKEV_SCAP_HEALTH, 33 | 4900u << 16}}));
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 0), 0) << "a new check may start";
}

// With zero seconds to wait, the start request itself completes the check: no further request is
// made, yet both events are there.
TEST_F(HealthCheckTest, CheckOfNoDurationEndsAtOnce)
{
	set({"scap.hchk_secs=0", "scap.hchk_cap=20"});
	ASSERT_EQ(req(RUK_IOC_SCAP_HCHK_START, 0), 0);
	EXPECT_FALSE(running());
	EXPECT_EQ(load().rec.info.r_sc_life, RUK_SC_DEGRADED) << "half the design capacitance";
	EXPECT_EQ(unread_after(2), (event_list{{RUKEV_SCAP_HCHK_START, 4900 | 5000u << 16},
					       {RUKEV_SCAP_HEALTH, 20 | 4900u << 16}}));
}

// The reset drops the running flag without a result, so the capacitance keeps its old value and a
// new start is not answered with -EBUSY. The start counter survives the reset and reaches 2.
TEST_F(HealthCheckTest, ResetEndsARunningCheck)
{
	ASSERT_EQ(req(RUK_IOC_SCAP_HCHK_START, 1), 0);
	ASSERT_EQ(req(RUK_IOC_FW_RESET), 0);
	EXPECT_FALSE(running());
	EXPECT_EQ(load().rec.info.r_sc_cap, 38) << "no measurement was taken";
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 1), 0);
	EXPECT_EQ(load().rec.counters.hchk_start, 2u);
}

// Only the flag and the progress are set, with no start behind them. As the uptime has not moved,
// the next request must neither recompute the progress nor finish the check.
TEST_F(HealthCheckTest, StateSetByHandStaysWhileUptimeStandsStill)
{
	set({"info.r_flags=0x20E", "info.r_sc_calib_progress=40"});
	poke();
	EXPECT_TRUE(running());
	EXPECT_EQ(load().rec.info.r_sc_calib_progress, 40);
}

TEST_F(HealthCheckTest, NoSupercapNoCheck)
{
	ASSERT_EQ(req(RUK_IOC_INJECT_ERROR, RUK_INJE_SCAP_DISCONNECT), 0);
	// The missing supercap gives -EIO, distinct from -EINVAL for a bad argument and -EBUSY for a
	// running check.
	EXPECT_EQ(req(RUK_IOC_SCAP_HCHK_START, 1), -EIO);
}

TEST_F(HealthCheckTest, NewScheduleMovesTheNextCheck)
{
	attr_pair_t a{RU_SCAP_HEALTHCHECK_SCHEDULE, 604800};
	ASSERT_EQ(req(RUK_IOC_SET_ATTR, &a), 0);
	// The new interval of seven days counts from the present uptime, 93784, not from the
	// previously scheduled check.
	EXPECT_EQ(load().rec.info.r_sc_next_hchk, 93784u + 604800);
	a.r_value = 1576800000;  // disabled: fifty years on
	ASSERT_EQ(req(RUK_IOC_SET_ATTR, &a), 0);
	EXPECT_EQ(load().rec.info.r_sc_next_hchk, 0u) << "no check scheduled";
	// An interval of zero also means no check; without that case the result would be 10, a time to
	// run one.
	EXPECT_EQ(hchk_next(10, 0), 0u);
}
