/*
 * The flash write's progress line with the clock in the test's hands: what
 * reaches the log sink (a capture here) at each moment of an image, the delay
 * before the first line, the throttle, and the wipe before messages and at
 * the end.
 */
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ruklib.h"
#include "ruk_progress.h"

using namespace ruk_internal;

namespace {

/* A log sink standing in for the terminal; drain() takes the line's text so far. */
class ProgressTest : public ::testing::Test {
protected:
	std::string progress_;
	std::string other_;  /* anything said on another stream */
	flash_progress p_{};

	static void take(void *ctx, int stream, const char *text)
	{
		ProgressTest *t = static_cast<ProgressTest *>(ctx);
		(stream == RUK_LOG_PROGRESS ? t->progress_ : t->other_) += text;
	}
	void SetUp() override { ruk_set_log_fn(take, this); }
	void TearDown() override
	{
		progress_end(&p_);
		ruk_set_log_fn(nullptr, nullptr);
		EXPECT_EQ(other_, "") << "the progress line is said only as progress";
	}
	std::string drain()
	{
		std::string text;
		text.swap(progress_);
		return text;
	}
	void begin(u64_t total, u64_t now_ms = 5000)
	{
		progress_begin(&p_, "firmware", total, now_ms);
	}
};

TEST_F(ProgressTest, DrawsOnlyOnceASecondHasPassedAndThenAtMostTenTimesASecond)
{
	begin(1310720);
	struct step {
		u64_t at_ms;  /* since the image began */
		u64_t done;
		const char *shown;
	} steps[] = {
		{0, 65536, ""},
		{999, 589824, ""},
		{1000, 589824, "\rWriting firmware: 45% (589824 of 1310720 bytes)"},
		{1050, 655360, ""},
		{1099, 720896, ""},
		{1100, 786432, "\rWriting firmware: 60% (786432 of 1310720 bytes)"},
		{1350, 1310720, "\rWriting firmware: 100% (1310720 of 1310720 bytes)"},
	};
	for (const step &s : steps) {
		progress_show(&p_, s.done, 5000 + s.at_ms);
		EXPECT_EQ(drain(), s.shown) << "at " << s.at_ms << " ms";
	}
	progress_end(&p_);
	EXPECT_EQ(drain(), "\r" + std::string(49, ' ') + "\r");
}

TEST_F(ProgressTest, ShortImageLeavesNothingBehind)
{
	begin(196608);
	for (u64_t done = 65536, at = 300; done <= 196608; done += 65536, at += 300)
		progress_show(&p_, done, 5000 + at);
	progress_end(&p_);
	EXPECT_EQ(drain(), "");
}

/* A name too long for the line: the line is cut, and its wipe covers all of it. */
TEST_F(ProgressTest, LongNameIsCutAndWipedWhole)
{
	std::string name(300, 'n');
	progress_begin(&p_, name.c_str(), 1000, 0);
	progress_show(&p_, 500, 2000);
	std::string line = drain();
	EXPECT_EQ(line, ("\rWriting " + name).substr(0, 159));
	progress_end(&p_);
	EXPECT_EQ(drain(), "\r" + std::string(158, ' ') + "\r");
}

TEST_F(ProgressTest, MessageWipesTheLineWhichReturnsAtTheNextStep)
{
	begin(1000);
	progress_show(&p_, 500, 6000);
	EXPECT_EQ(drain(), "\rWriting firmware: 50% (500 of 1000 bytes)");
	progress_hide();
	EXPECT_EQ(drain(), "\r" + std::string(41, ' ') + "\r");
	progress_hide();
	EXPECT_EQ(drain(), "") << "a wiped line is not wiped again";
	/* Drawn again at once, throttle or not: the screen shows no line. */
	progress_show(&p_, 600, 6010);
	EXPECT_EQ(drain(), "\rWriting firmware: 60% (600 of 1000 bytes)");
}

TEST_F(ProgressTest, OddSizesAndCountsStayWithinTheImage)
{
	struct odd {
		u64_t total, done;
		const char *shown;
	} cases[] = {
		{0, 0, ""},
		{3, 1, "\rWriting firmware: 33% (1 of 3 bytes)"},
		{3, 7, "\rWriting firmware: 100% (3 of 3 bytes)"},
	};
	for (const odd &c : cases) {
		begin(c.total, 0);
		progress_show(&p_, c.done, 2000);
		EXPECT_EQ(drain(), c.shown) << c.total << " " << c.done;
		progress_end(&p_);
		drain();
	}
}

}  // namespace
