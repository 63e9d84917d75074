/*
 * The firmware around its handlers: a silent firmware times out while the
 * driver's own requests still work, and the firmware's clock stands still
 * or follows the host's.
 */
#include <ctime>

#include "fw_fixture.h"
#include "firmware/fw_run.h"

// Sends requests through req() and reads the stored record back with load() to see what they left
// in it. Settings go in through set() as key=value strings, ahead of the requests they are to
// affect. The silence tests set requests that need the firmware against those the driver serves
// alone. The clock tests start from an uptime of 93784 s and follow r_uptime and clock_base.
class FwRunTest : public FwTest {};

TEST_F(FwRunTest, SilentFirmwareTimesOutUntilAHardReset)
{
	set({"fw.silent=1"});
	u32_t word = 0;
	std::vector<u8_t> info(RUK_INFO_BUF_LEN);
	EXPECT_EQ(req(RUK_IOC_PING, &word), -ETIME);
	EXPECT_EQ(req(RUK_IOC_GET_INFO, info.data()), -ETIME);
	EXPECT_EQ(req(RUK_IOC_FW_RESET), -ETIME) << "the firmware does not hear a reset either";
	ruk_drv_version_t drv{};
	EXPECT_EQ(req(RUK_IOC_DRV_VERSION, &drv), 0);
	EXPECT_EQ(req(RUK_IOC_SET_FLASH_WINDOW, RUK_VPD_V2_FLASH_OFF), 0);
	reg_io_t r{0, 0, 0};
	EXPECT_EQ(req(RUK_IOC_REG_RW, &r), 0);
	// A hard reset is the driver's own work, so it gets through where FW_RESET timed out.
	ASSERT_EQ(req(RUK_IOC_HARD_RESET), 0);
	EXPECT_EQ(load().rec.fw.silent, 0u);
	EXPECT_EQ(req(RUK_IOC_PING, &word), 0);
}

TEST_F(FwRunTest, SettingEndsSilence)
{
	set({"fw.silent=1"});
	set({"fw.silent=0"});
	u32_t word = 0;
	EXPECT_EQ(req(RUK_IOC_PING, &word), 0);
}

TEST_F(FwRunTest, OnlyDriverRequestsAnswerAlone)
{
	EXPECT_TRUE(fw_driver_only(RUK_IOC_HARD_RESET));
	EXPECT_TRUE(fw_driver_only(RUK_IOC_SET_FLASH_WINDOW));
	EXPECT_FALSE(fw_driver_only(RUK_IOC_PING));
	EXPECT_FALSE(fw_driver_only(RUK_IOC_EEPROM_UPDATE));
}

TEST_F(FwRunTest, FrozenClockKeepsTheUptime)
{
	std::vector<u8_t> info(RUK_INFO_BUF_LEN);
	ASSERT_EQ(req(RUK_IOC_GET_INFO, info.data()), 0);
	ASSERT_EQ(req(RUK_IOC_GET_INFO, info.data()), 0);
	EXPECT_EQ(load().rec.info.r_uptime, 93784u);
}

TEST_F(FwRunTest, RunningClockAddsTheHostSecondsPassed)
{
	// As if the previous request had been 100 s ago.
	u64_t earlier = static_cast<u64_t>(std::time(nullptr)) - 100;
	set({"fw.clock=1", "fw.clock_base=" + std::to_string(earlier)});
	u32_t word = 0;
	ASSERT_EQ(req(RUK_IOC_PING, &word), 0);
	u32_t uptime = load().rec.info.r_uptime;
	// With a base 100 s back the sum is 93884; the 2 s above that allow for the host's clock
	// moving on during the test.
	EXPECT_GE(uptime, 93784u + 100);
	EXPECT_LE(uptime, 93784u + 102);
	set({"fw.clock=0"});
	ASSERT_EQ(req(RUK_IOC_PING, &word), 0);
	EXPECT_EQ(load().rec.fw.clock_base, 0u) << "a frozen clock keeps no base";
	EXPECT_EQ(load().rec.info.r_uptime, uptime);
}

TEST_F(FwRunTest, ClockStartsWithoutAJump)
{
	set({"fw.clock=1"});
	u32_t word = 0;
	ASSERT_EQ(req(RUK_IOC_PING, &word), 0);
	// A base of 0 taken literally would add all the host's seconds since the epoch.
	EXPECT_LE(load().rec.info.r_uptime, 93784u + 1);
	EXPECT_NE(load().rec.fw.clock_base, 0u);
}
