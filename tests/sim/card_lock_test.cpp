/*
 * The card lock's bounded wait: a holder that keeps the lock (here another
 * thread of the test, which the lock tells from this one) makes a waiter
 * give up with ETIME and the holder's process id, once per holding, and
 * requests fail the way the tools report a busy card. And the DMA engine's
 * waits do not hold the lock. Nothing here asserts on how long anything
 * took: the waits run out at a short bound, and the one ordering checked is
 * against a request latency far above what a request costs.
 */
#include <atomic>
#include <cstdlib>
#include <future>
#include <unistd.h>

#include "base/mono_clock.h"
#include "card/card_lock.h"
#include "firmware/dma_engine.h"
#include "fw_fixture.h"

namespace {

// A thread that takes the card lock and keeps it until let go.
class lock_keeper {
public:
	explicit lock_keeper(const std::string &dir)
	{
		thread_ = std::async(std::launch::async, [this, dir] {
			card_lock lock(dir, true);
			taken_.set_value(lock.held());
			go_.get_future().wait();
		});
		held_ = taken_.get_future().get();
	}
	~lock_keeper() { let_go(); }
	bool held() const { return held_; }
	void let_go()
	{
		if (thread_.valid()) {
			go_.set_value();
			thread_.get();
		}
	}

private:
	std::promise<bool> taken_;
	std::promise<void> go_;
	std::future<void> thread_;
	bool held_ = false;
};

class CardLockTest : public FwTest {
protected:
	void SetUp() override
	{
		FwTest::SetUp();
		::setenv(card_lock_wait_env, "100", 1);
	}
	void TearDown() override
	{
		::unsetenv(card_lock_wait_env);
		dma_release(card_);
		FwTest::TearDown();
	}
};

TEST_F(CardLockTest, WaitBoundIsTheSettingOrTheDefault)
{
	struct row {
		const char *text;
		u64_t ms;
	} rows[] = {
		{"100", 100}, {"0", 0}, {"3600000", 3'600'000}, {"3600001", card_lock_default_wait_ms},
		{"", card_lock_default_wait_ms}, {"1x", card_lock_default_wait_ms},
		{"-5", card_lock_default_wait_ms}, {"zz", card_lock_default_wait_ms},
	};
	for (const row &r : rows) {
		::setenv(card_lock_wait_env, r.text, 1);
		EXPECT_EQ(card_lock_wait_ms(), r.ms) << r.text;
	}
	::unsetenv(card_lock_wait_env);
	EXPECT_EQ(card_lock_wait_ms(), card_lock_default_wait_ms);
}

TEST_F(CardLockTest, WaiterGivesUpNamingTheHolderOncePerHolding)
{
	lock_keeper keeper(card_);
	ASSERT_TRUE(keeper.held());
	for (bool exclusive : {true, false}) {
		errno = 0;
		card_lock first(card_, exclusive);
		EXPECT_FALSE(first.held());
		EXPECT_TRUE(first.busy());
		EXPECT_EQ(errno, ETIME);
		EXPECT_EQ(first.busy_text(), "card " + card_ + " is held by process " +
						     std::to_string(::getpid()) + " for over 0.1 s");
		// The same holding: given up on at once, and not reported again.
		card_lock again(card_, exclusive);
		EXPECT_TRUE(again.busy());
		EXPECT_FALSE(again.waited_out());
		if (exclusive)
			EXPECT_TRUE(first.waited_out());
		else
			EXPECT_FALSE(first.waited_out()) << "the holding was given up on already";
	}
	card_lock none(card_, true, lock_wait::none);
	EXPECT_FALSE(none.held());
	EXPECT_FALSE(none.busy()) << "not waited for at all";
	keeper.let_go();
	card_lock after(card_, true);
	EXPECT_TRUE(after.held());
}

TEST_F(CardLockTest, NewHoldingIsWaitedForAgain)
{
	{
		lock_keeper keeper(card_);
		card_lock lock(card_, true);
		EXPECT_TRUE(lock.waited_out());
	}
	lock_keeper keeper(card_);
	card_lock lock(card_, true);
	EXPECT_TRUE(lock.busy());
	EXPECT_TRUE(lock.waited_out()) << "another holding than the one given up on";
}

TEST_F(CardLockTest, RequestsOnAHeldCardFailAsBusyAndChangeNothing)
{
	std::string state = read_file(card_path(card_, card_state_file));
	std::string before = log();
	lock_keeper keeper(card_);
	struct row {
		unsigned long code;
	} rows[] = {{RUK_IOC_PING}, {RUK_IOC_GET_STATUS}, {RUK_IOC_SET_ATTR}, {RUK_IOC_AIO},
		    {RUK_IOC_GET_COMPLETED_ID}};
	u64_t word[8] = {};
	for (const row &r : rows)
		EXPECT_EQ(req(r.code, word), -ETIME) << r.code;
	keeper.let_go();
	EXPECT_EQ(read_file(card_path(card_, card_state_file)), state);
	EXPECT_EQ(log(), before) << "nothing reached the card";
	EXPECT_EQ(req(RUK_IOC_PING), 0);
}

TEST_F(CardLockTest, SynchronousDmaWaitsWithoutTheLock)
{
	// Two seconds of latency: the PING below needs a tiny part of it.
	set({"dma.latency_us=2000000"});
	std::vector<u8_t> buf(4096, 'D');
	iovec vec{buf.data(), buf.size()};
	nv_aiocb_t cb{0x1000, buf.size(), DMA_WRITE, 1, 0, NV_NORMAL_IO, 1, &vec};
	u64_t id = 0;
	ASSERT_EQ(req(RUK_IOC_GET_COMPLETED_ID, &id), 0);  // loads the engine
	dma_engine *e = dma_engine_find(card_);
	ASSERT_NE(e, nullptr);
	auto busy_until = [e] {
		std::lock_guard<std::mutex> g(e->lock);
		return e->busy_until_ns;
	};
	u64_t before = busy_until();
	auto sync = std::async(std::launch::async, [this, &cb] {
		request_call call{card_, RUK_IOC_AIO, reinterpret_cast<unsigned long>(&cb)};
		return card_request(call);
	});
	// Once the engine has its completion time the request waits for it.
	u64_t done = before;
	for (u64_t deadline = monotonic_ns() + 60'000'000'000u; done == before;) {
		ASSERT_LT(monotonic_ns(), deadline) << "the request never reached the engine";
		done = busy_until();
	}
	ASSERT_EQ(req(RUK_IOC_PING), 0);
	EXPECT_LT(monotonic_ns(), done) << "PING waited for the DMA request";
	EXPECT_EQ(sync.get(), 0);
	EXPECT_GE(monotonic_ns(), done);
}

}  // namespace
