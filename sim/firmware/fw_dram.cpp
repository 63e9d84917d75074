/*
 * Host IO to the card's DRAM, which is memory.bin (dram_data.h). Asynchronous requests go through the DMA engine model
 * (dma_engine.h): they are numbered 0, 1, 2, ... per card, complete in id
 * order at the times the model gives, and their data moves when a later
 * request sees them complete. A synchronous request waits for its turn and
 * gets no id.
 */
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <vector>

#include "base/file_util.h"
#include "firmware/dma_engine.h"
#include "firmware/dram_data.h"
#include "firmware/fw_util.h"

namespace {

// As many iovecs as the kernel takes in one vectored call.
constexpr u32_t max_iovecs = 1024;

bool in_dram(const card_state &card, u64_t offset, u64_t size)
{
	u64_t usable = card_dram_usable(card);
	return offset <= usable && size <= usable - offset;
}

}  // namespace

int fw_aio(request_ctx &c)
{
	nv_aiocb_t cb;
	if (int rc = arg_in(c, cb))
		return rc;
	if (cb.io_op > DMA_WRITE || cb.io_type > NV_BARRIER_IO || cb.io_vcnt == 0 ||
	    cb.io_vcnt > max_iovecs || cb.io_size == 0 || !in_dram(c.card, cb.io_offset, cb.io_size))
		return -EINVAL;
	dma_job j{0, 0, cb.io_op == DMA_WRITE, cb.io_offset, cb.io_size,
		  std::vector<iovec>(cb.io_vcnt)};
	if (int rc = copy_from_user(j.vecs.data(), reinterpret_cast<unsigned long>(cb.io_vec),
				    j.vecs.size() * sizeof(iovec)))
		return rc;
	dma_engine *e = dma_engine_for(c.dir);
	if (!e)
		return -EIO;
	std::unique_lock<std::mutex> g(e->lock);
	const sim_dma &model = e->card.rec.dma;
	u64_t now = dma_now_ns();
	dma_advance(*e, now);
	if (cb.io_sync && model.stall)
		return -ETIMEDOUT;  // the driver's wait for a stuck engine gives up
	// Served after everything queued before it, barrier or not.
	j.done_ns = std::max(now, e->busy_until_ns) + dma_cost_ns(model, cb.io_size);
	e->busy_until_ns = j.done_ns;
	e->submitted++;
	if (cb.io_sync) {
		g.unlock();
		dma_sleep_until(j.done_ns);
		g.lock();
		dma_advance(*e, j.done_ns);
		return dma_move(*e, j);
	}
	cb.io_id = j.id = e->next_id++;
	e->pending.push_back(std::move(j));
	g.unlock();
	return arg_out(c, cb);
}

int fw_get_completed_id(request_ctx &c)
{
	dma_engine *e = dma_engine_for(c.dir);
	if (!e)
		return -EIO;
	u64_t id;
	{
		std::lock_guard<std::mutex> g(e->lock);
		dma_advance(*e, dma_now_ns());
		id = e->completed_id;
	}
	return arg_out(c, id);
}

int fw_wait_completion(request_ctx &c)
{
	u64_t id;
	if (int rc = arg_in(c, id))
		return rc;
	dma_engine *e = dma_engine_for(c.dir);
	if (!e)
		return -EIO;
	std::unique_lock<std::mutex> g(e->lock);
	if (id >= e->next_id)
		return -EINVAL;
	dma_advance(*e, dma_now_ns());
	// completed_id + 1 counts the completed requests (0 before the first).
	if (id < e->completed_id + 1)
		return 0;
	// A stalled engine never completes: the driver's wait times out and
	// returns, leaving the caller to ask for the completed id again.
	if (e->card.rec.dma.stall || e->pending.empty() || id < e->pending.front().id)
		return 0;
	u64_t done = e->pending[id - e->pending.front().id].done_ns;
	g.unlock();
	dma_sleep_until(done);
	g.lock();
	dma_advance(*e, done);
	return 0;
}

int fw_io_test(request_ctx &c)
{
	ruk_iotest_t t;
	if (int rc = arg_in(c, t))
		return rc;
	u64_t total = u64_t{t.nr_ios} * t.req_size;
	if (t.nr_ios == 0 || t.req_size == 0 || t.rw > 1 || !in_dram(c.card, t.offset, total))
		return -EINVAL;
	// Counted when accepted: the file IO, up to the whole DRAM, runs after
	// the card lock.
	c.card.rec.counters.io_test++;
	c.dirty = true;
	c.after = [path = card_path(c.dir, card_memory_file), t, total]() {
		unique_fd mem(::open(path.c_str(), O_RDWR | O_CLOEXEC));
		if (!mem.ok())
			return -EIO;
		std::vector<u8_t> buf(std::min<u64_t>(dram_chunk, total), t.pattern);
		for (u64_t done = 0; done < total;) {
			size_t n = static_cast<size_t>(std::min<u64_t>(total - done, buf.size()));
			off_t off = static_cast<off_t>(t.offset + done);
			bool ok = t.rw == 1 ? dram_store(mem.fd, buf.data(), n, off)
					    : pread_all(mem.fd, buf.data(), n, off);
			if (!ok)
				return -EIO;
			done += n;
		}
		return 0;
	};
	return 0;
}
