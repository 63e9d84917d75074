/*
 * The DMA engine model behind AIO, GET_COMPLETED_ID and WAIT_COMPLETION:
 * ids in order, data that moves only when a request completes, the stall
 * mode, and the write-back of the engine into the state. Nothing here
 * asserts on time; where a request must still be in flight, its latency is
 * set far above what the test itself takes.
 */
#include <fstream>

#include "firmware/dma_engine.h"
#include "fw_fixture.h"

namespace {

class DmaEngineTest : public FwTest {
protected:
	void TearDown() override
	{
		dma_release(card_);
		FwTest::TearDown();
	}

	int submit(std::vector<u8_t> &buf, u64_t offset, nv_aiocb_t &cb, u32_t sync = 0)
	{
		vec_ = {buf.data(), buf.size()};
		cb = {offset, buf.size(), DMA_WRITE, sync, 0, NV_NORMAL_IO, 1, &vec_};
		return req(RUK_IOC_AIO, &cb);
	}
	u64_t completed()
	{
		u64_t id = 0;
		EXPECT_EQ(req(RUK_IOC_GET_COMPLETED_ID, &id), 0);
		return id;
	}
	std::vector<u8_t> memory(u64_t offset, size_t n)
	{
		std::vector<u8_t> out(n);
		std::ifstream mem(card_path(card_, card_memory_file), std::ios::binary);
		mem.seekg(static_cast<std::streamoff>(offset));
		mem.read(reinterpret_cast<char *>(out.data()), static_cast<std::streamsize>(n));
		return out;
	}

	iovec vec_{};
};

TEST_F(DmaEngineTest, CostIsLatencyPlusSizeAtTheBandwidth)
{
	sim_dma d{1000, 10, 0, 0};
	EXPECT_EQ(dma_cost_ns(d, 0), 10'000u);
	EXPECT_EQ(dma_cost_ns(d, 1u << 20), 10'000u + 1'000'000u);
	d.bandwidth_mbs = 0;  // the default, 3000
	EXPECT_EQ(dma_cost_ns(d, 3u << 20), 10'000u + 1'000'000u);
}

TEST_F(DmaEngineTest, ReusedBufferIsWhatReachesTheCard)
{
	set({"dma.latency_us=200000"});
	std::vector<u8_t> buf(4096, 'A');
	nv_aiocb_t cb;
	ASSERT_EQ(submit(buf, 0x3000, cb), 0);
	EXPECT_EQ(completed(), ~u64_t{0}) << "still in flight";
	EXPECT_EQ(memory(0x3000, 4), std::vector<u8_t>(4, 0)) << "nothing moved yet";
	// A program that reuses the buffer before the completion.
	std::fill(buf.begin(), buf.end(), 'B');
	u64_t id = cb.io_id;
	ASSERT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), 0);
	EXPECT_EQ(completed(), 0u);
	EXPECT_EQ(memory(0x3000, 4), std::vector<u8_t>(4, 'B'));
}

TEST_F(DmaEngineTest, RequestsCompleteInIdOrder)
{
	std::vector<u8_t> a(4096, 'a'), b(8, 'b');
	nv_aiocb_t cb;
	ASSERT_EQ(submit(a, 0, cb), 0);
	EXPECT_EQ(cb.io_id, 0u);
	ASSERT_EQ(submit(b, 0x1000, cb), 0);
	EXPECT_EQ(cb.io_id, 1u);
	u64_t id = 1;
	ASSERT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), 0);
	EXPECT_EQ(completed(), 1u);
	EXPECT_EQ(memory(0, 1), std::vector<u8_t>(1, 'a'));
	EXPECT_EQ(memory(0x1000, 1), std::vector<u8_t>(1, 'b'));
	id = 0;
	EXPECT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), 0) << "already completed";
	id = 2;
	EXPECT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), -EINVAL) << "never submitted";
}

TEST_F(DmaEngineTest, StalledEngineCompletesNothing)
{
	set({"dma.stall=1"});
	std::vector<u8_t> buf(4096, 'S');
	nv_aiocb_t cb;
	ASSERT_EQ(submit(buf, 0, cb), 0);
	u64_t id = cb.io_id;
	EXPECT_EQ(req(RUK_IOC_WAIT_COMPLETION, &id), 0) << "the wait times out";
	EXPECT_EQ(completed(), ~u64_t{0});
	EXPECT_EQ(submit(buf, 0, cb, 1), -ETIMEDOUT);
	reg_io_t r{0, 0x904, 0};
	ASSERT_EQ(req(RUK_IOC_REG_RW, &r), 0);
	EXPECT_NE(r.reg_val & 0x80000000u, 0u);
	r = {0, 0x70904, 0};
	ASSERT_EQ(req(RUK_IOC_REG_RW, &r), 0);
	EXPECT_EQ(r.reg_val & 0x80000000u, 0u);

	// The stalled request stays pending in the state; once the engine runs
	// again it completes without data, its buffers being gone.
	dma_release(card_);
	EXPECT_EQ(load().rec.aio.next_id, 1u);
	EXPECT_EQ(load().rec.aio.completed_id, ~u64_t{0});
	set({"dma.stall=0"});
	EXPECT_EQ(completed(), 0u);
	EXPECT_EQ(memory(0, 1), std::vector<u8_t>(1, 0));
}

TEST_F(DmaEngineTest, ReleaseFinishesTheQueueAndWritesTheStateBack)
{
	set({"dma.latency_us=100000"});
	std::vector<u8_t> buf(4096, 'R');
	nv_aiocb_t cb;
	ASSERT_EQ(submit(buf, 0, cb), 0);
	ASSERT_EQ(submit(buf, 0x1000, cb), 0);
	EXPECT_EQ(load().rec.aio.next_id, 0u) << "the state file is left alone meanwhile";
	dma_release(card_);
	card_state card = load();
	EXPECT_EQ(card.rec.aio.next_id, 2u);
	EXPECT_EQ(card.rec.aio.completed_id, 1u);
	EXPECT_EQ(card.rec.counters.aio, 2u);
	EXPECT_GT(card.rec.dma.busy_until_ns, 0u);
	EXPECT_EQ(memory(0x1000, 1), std::vector<u8_t>(1, 'R'));
}

}  // namespace
