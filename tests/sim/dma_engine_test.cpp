/*
 * The DMA engine model behind AIO, GET_COMPLETED_ID and WAIT_COMPLETION:
 * ids in order, data that moves only when a request completes, the stall
 * mode, and the write-back of the engine into the state. Nothing here
 * asserts on time; where a request must still be in flight, its latency is
 * set far above what the test itself takes.
 */
#include <fstream>
#include <sys/mman.h>
#include <sys/stat.h>

#include "firmware/dma_engine.h"
#include "fw_fixture.h"

namespace {

// Drives the DMA engine through the card's requests and checks the result in the memory file.
// submit queues a one-buffer write and, unless told otherwise, returns before the data has moved;
// move sends a synchronous request over several buffers. completed reports the last finished id,
// and memory and memory_blocks look at the file without going through the engine. The engine keeps
// its own ids and counters until dma_release writes them to the state file, so tests that load the
// state release it first.
class DmaEngineTest : public FwTest {
protected:
	void TearDown() override
	{
		// Releasing finishes the queue and writes to the card's files, so it has to come before
		// the base class tears down.
		dma_release(card_);
		FwTest::TearDown();
	}

	int submit(std::vector<u8_t> &buf, u64_t offset, nv_aiocb_t &cb, u32_t sync = 0)
	{
		// The control block points at this descriptor, which is a member so that it outlives the
		// call; the next submit overwrites it. The data buffer stays the caller's and must live
		// until the request completes.
		vec_ = {buf.data(), buf.size()};
		cb = {offset, buf.size(), DMA_WRITE, sync, 0, NV_NORMAL_IO, 1, &vec_};
		return req(RUK_IOC_AIO, &cb);
	}
	u64_t completed()
	{
		// The id reads as all ones as long as no request has completed, since 0 is a real id.
		u64_t id = 0;
		EXPECT_EQ(req(RUK_IOC_GET_COMPLETED_ID, &id), 0);
		return id;
	}
	std::vector<u8_t> memory(u64_t offset, size_t n)
	{
		// Reads the file directly, so it shows only what the engine has really moved.
		std::vector<u8_t> out(n);
		std::ifstream mem(card_path(card_, card_memory_file), std::ios::binary);
		mem.seekg(static_cast<std::streamoff>(offset));
		mem.read(reinterpret_cast<char *>(out.data()), static_cast<std::streamsize>(n));
		return out;
	}

	// A synchronous request over VECS.
	int move(u32_t op, std::vector<iovec> &vecs, u64_t size, u64_t offset)
	{
		nv_aiocb_t cb{offset, size, op, 1, 0, NV_NORMAL_IO, static_cast<u32_t>(vecs.size()),
			      vecs.data()};
		return req(RUK_IOC_AIO, &cb);
	}
	blkcnt_t memory_blocks()
	{
		struct stat st {};
		EXPECT_EQ(::stat(card_path(card_, card_memory_file).c_str(), &st), 0);
		return st.st_blocks;
	}

	iovec vec_{};
};

TEST_F(DmaEngineTest, CostIsLatencyPlusSizeAtTheBandwidth)
{
	// A bandwidth of 1000 and a latency of 10 us. A megabyte here is 2^20 bytes, so 1 MiB takes 1
	// ms on top of the latency, and so do 3 MiB at the default of 3000.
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
	// 'B' arrives and not 'A': the engine reads the buffer at completion, not at submission.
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
	// Waiting for id 1 covers id 0 too, because requests finish in order.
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
	// A wait that runs out still returns 0, so only the completed id tells whether the request is
	// done. A synchronous request reports the timeout as an error instead.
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
	// Two requests were sent but only one id is used up: the synchronous one that timed out does
	// not stay in the queue.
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
	// Ids 0 and 1 were handed out, so the next is 2 and the last completed is 1.
	EXPECT_EQ(card.rec.aio.next_id, 2u);
	EXPECT_EQ(card.rec.aio.completed_id, 1u);
	EXPECT_EQ(card.rec.counters.aio, 2u);
	EXPECT_GT(card.rec.dma.busy_until_ns, 0u);
	EXPECT_EQ(memory(0x1000, 1), std::vector<u8_t>(1, 'R'));
}

// Buffers of odd sizes, one empty, zeros between data, and a request that
// ends inside its last buffer; read back split another way.
TEST_F(DmaEngineTest, PiecesOfOddSizesRoundTrip)
{
	std::vector<size_t> sizes{3, 4097, 0, 65537, (1u << 20) + 9, 11, 2000};
	std::vector<std::vector<u8_t>> bufs;
	size_t total = 0;
	for (size_t i = 0; i < sizes.size(); i++) {
		std::vector<u8_t> b(sizes[i]);
		// The pattern depends on the buffer's index as well, so pieces joined in the wrong order
		// would show.
		for (size_t k = 0; k < b.size() && i != 3; k++)  // the fourth: zeros
			b[k] = static_cast<u8_t>(k * 13 + i + 1);
		bufs.push_back(std::move(b));
		total += sizes[i];
	}
	std::vector<iovec> out;
	for (auto &b : bufs)
		out.push_back({b.data(), b.size()});
	// Old data under the target proves that the zeros of the fourth buffer are really written, and
	// that the byte just past the request is left alone.
	std::vector<u8_t> old(total, 0x5A);
	std::vector<iovec> one{{old.data(), old.size()}};
	const u64_t at = 777;
	ASSERT_EQ(move(DMA_WRITE, one, old.size(), at), 0);
	// The last buffer has 2000 bytes, so the request stops 500 bytes into it.
	size_t len = total - 1500;
	ASSERT_EQ(move(DMA_WRITE, out, len, at), 0);

	std::vector<u8_t> back(len + 1);
	// The pieces add up to 1 + 70000 + (len - 70000) = len + 1 bytes; the extra one is the old
	// 0x5A behind the request.
	std::vector<iovec> in{
		{back.data(), 1}, {back.data() + 1, 70000}, {back.data() + 70001, len - 70000}};
	ASSERT_EQ(move(DMA_READ, in, len + 1, at), 0);
	std::vector<u8_t> want;
	for (const auto &b : bufs)
		want.insert(want.end(), b.begin(), b.end());
	want.resize(len);
	want.push_back(0x5A);
	EXPECT_TRUE(back == want);
	EXPECT_EQ(memory(at, len + 1), want);
}

TEST_F(DmaEngineTest, ZerosLeaveMemorySparse)
{
	blkcnt_t before = memory_blocks();
	std::vector<u8_t> zero(3u << 20, 0), data(3u << 20, 'z');
	std::vector<iovec> z{{zero.data(), zero.size()}}, d{{data.data(), data.size()}};
	ASSERT_EQ(move(DMA_WRITE, z, zero.size(), 2u << 20), 0);
	EXPECT_LT(memory_blocks(), before + 16) << "zeros are holes";
	ASSERT_EQ(move(DMA_WRITE, d, data.size(), 2u << 20), 0);
	// 3 MiB are 6144 blocks of 512 bytes; the 16 blocks allowed elsewhere leave room for the file
	// system's own use.
	EXPECT_GE(memory_blocks(), before + (3 << 20) / 512);
	ASSERT_EQ(move(DMA_WRITE, z, zero.size(), 2u << 20), 0);
	EXPECT_LT(memory_blocks(), before + 16) << "zeros over data punch it out";
	EXPECT_EQ(memory(2u << 20, 4096), std::vector<u8_t>(4096, 0));
}

TEST_F(DmaEngineTest, BadBuffersAreEfault)
{
	void *p = ::mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE(p, MAP_FAILED);
	auto *page = static_cast<u8_t *>(p);
	::mprotect(page + 4096, 4096, PROT_NONE);
	// Zeros are stored as holes and other data is written out, so the fault has to be noticed with
	// either content.
	for (u8_t fill : {u8_t{0}, u8_t{1}}) {
		std::fill(page + 4000, page + 4096, fill);
		// The buffer starts 96 bytes before the end of the readable page and runs into the one
		// without access.
		std::vector<iovec> v{{page + 4000, 4096}};
		EXPECT_EQ(move(DMA_WRITE, v, 4096, 0), -EFAULT) << int{fill};
		EXPECT_EQ(move(DMA_READ, v, 4096, 0), -EFAULT) << int{fill};
	}
	std::vector<iovec> low{{reinterpret_cast<void *>(0x1000), 64}};
	EXPECT_EQ(move(DMA_WRITE, low, 64, 0), -EFAULT);
	EXPECT_EQ(move(DMA_READ, low, 64, 0), -EFAULT);
	::mprotect(page + 4096, 4096, PROT_READ);
	std::vector<iovec> ro{{page + 4096, 64}};
	EXPECT_EQ(move(DMA_WRITE, ro, 64, 0), 0) << "read only is readable";
	// A DMA read stores into the buffer, so a page that serves as the source of a write is refused
	// here.
	EXPECT_EQ(move(DMA_READ, ro, 64, 0), -EFAULT);
	::munmap(p, 8192);
}

}  // namespace
