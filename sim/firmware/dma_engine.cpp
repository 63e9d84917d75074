/*
 * The DMA engine model's state and timing (see dma_engine.h). Engines are
 * kept per card folder for the life of the process and written back under
 * the card lock when it closes the card or exits; a forked child leaves the
 * write-back to the process that owns the engines.
 */
#include "firmware/dma_engine.h"

#include "base/mono_clock.h"
#include "base/process_id.h"
#include "firmware/dram_data.h"
#include "firmware/usermem.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {

constexpr u32_t default_bandwidth_mbs = 3000;
// Below this a wait spins instead of sleeping (see dma_sleep_until).
constexpr u64_t spin_ns = 200'000;

struct engine_table {
	std::mutex lock;  // the table only; an engine has its own
	std::map<std::string, std::unique_ptr<dma_engine>> engines;
	pid_t owner = 0;
};

// Never destroyed: the interposer's hooks may still run while static
// objects are torn down at exit.
engine_table &table()
{
	static engine_table *t = new engine_table;
	return *t;
}

void release_all()
{
	std::vector<std::string> dirs;
	{
		std::lock_guard<std::mutex> g(table().lock);
		if (table().owner != process_id())
			return;
		for (const auto &[dir, e] : table().engines)
			dirs.push_back(dir);
	}
	for (const std::string &dir : dirs)
		dma_release(dir);
}

}  // namespace

u64_t dma_now_ns()
{
	return monotonic_ns();
}

u64_t dma_cost_ns(const sim_dma &d, u64_t size)
{
	u64_t bw = d.bandwidth_mbs ? d.bandwidth_mbs : default_bandwidth_mbs;
	// size / (bw * 2^20 bytes/s) in ns; 128-bit so large sizes cannot overflow.
	unsigned __int128 ns = static_cast<unsigned __int128>(size) * 1'000'000'000u / (bw << 20);
	return u64_t{d.latency_us} * 1000u + static_cast<u64_t>(ns);
}

dma_engine *dma_engine_for(const std::string &dir)
{
	std::lock_guard<std::mutex> g(table().lock);
	engine_table &t = table();
	if (t.owner != process_id()) {
		// A forked child starts without its parent's queue, whose buffers
		// and write-back belong to the parent.
		t.engines.clear();
		t.owner = process_id();
		static bool registered = false;
		if (!registered) {
			registered = true;
			std::atexit(release_all);
		}
	}
	auto it = t.engines.find(dir);
	if (it != t.engines.end())
		return it->second.get();
	auto e = std::make_unique<dma_engine>();
	e->dir = dir;
	std::string err;
	if (!card_load(dir, e->card, err))
		return nullptr;
	const card_records &r = e->card.rec;
	e->next_id = r.aio.next_id;
	e->completed_id = r.aio.completed_id;
	e->busy_until_ns = r.dma.busy_until_ns;
	// Requests left pending by a process that ended during a stall: their
	// buffers went with it, so once the engine runs again they complete
	// without data.
	if (r.dma.stall == 0)
		e->completed_id = e->next_id - 1;
	return t.engines.emplace(dir, std::move(e)).first->second.get();
}

void dma_advance(dma_engine &e, u64_t now)
{
	if (e.card.rec.dma.stall)
		return;
	while (!e.pending.empty() && e.pending.front().done_ns <= now) {
		// A buffer that is gone by now is the program's fault; the engine
		// goes on, as a card whose DMA read failed would for the others.
		dma_move(e, e.pending.front());
		e.completed_id = e.pending.front().id;
		e.pending.pop_front();
	}
}

void dma_sleep_until(u64_t ns)
{
	for (;;) {
		u64_t now = dma_now_ns();
		if (now >= ns)
			return;
		u64_t left = ns - now;
		if (left > spin_ns) {
			u64_t nap = left - spin_ns / 2;
			timespec ts{static_cast<time_t>(nap / 1'000'000'000u),
				    static_cast<long>(nap % 1'000'000'000u)};
			::nanosleep(&ts, nullptr);
		}
	}
}

void dma_release(const std::string &dir)
{
	std::unique_ptr<dma_engine> e;
	{
		std::lock_guard<std::mutex> g(table().lock);
		auto it = table().engines.find(dir);
		if (it == table().engines.end() || table().owner != process_id())
			return;
		e = std::move(it->second);
		table().engines.erase(it);
	}
	// The queue's data moves first, without the card lock: the engine is
	// this process's, and its buffers may be slow to reach.
	{
		std::lock_guard<std::mutex> g(e->lock);
		if (!e->card.rec.dma.stall) {
			for (const dma_job &j : e->pending) {
				dma_move(*e, j);
				e->completed_id = j.id;
			}
			e->pending.clear();
		}
		if (e->mem_fd >= 0)
			::close(e->mem_fd);
		e->mem_fd = -1;
	}
	const sim_aio &loaded = e->card.rec.aio;
	if (e->submitted == 0 && e->next_id == loaded.next_id &&
	    e->completed_id == loaded.completed_id)
		return;  // nothing to write back: most tools open the card for other requests
	card_lock lock(dir, true);
	if (!lock.held()) {
		if (lock.busy() && lock.waited_out())
			std::fprintf(stderr, "ruksim: %s: the DMA engine's ids are not written back\n",
				     lock.busy_text().c_str());
		return;
	}
	card_state card;
	std::string err;
	if (!card_load(dir, card, err))
		return;
	card.rec.aio.next_id = e->next_id;
	card.rec.aio.completed_id = e->completed_id;
	card.rec.dma.busy_until_ns = e->busy_until_ns;
	card.rec.counters.aio += e->submitted;
	card_save(dir, card, err);
}

dma_engine *dma_engine_find(const std::string &dir)
{
	std::lock_guard<std::mutex> g(table().lock);
	if (table().owner != process_id())
		return nullptr;
	auto it = table().engines.find(dir);
	return it == table().engines.end() ? nullptr : it->second.get();
}

void dma_engine_ids(const std::string &dir, sim_aio &aio)
{
	dma_engine *e = dma_engine_find(dir);
	if (!e)
		return;
	std::lock_guard<std::mutex> g(e->lock);
	aio.next_id = e->next_id;
	aio.completed_id = e->completed_id;
}

int dma_move(dma_engine &e, const dma_job &j)
{
	if (e.mem_fd < 0) {
		e.mem_fd = ::open(card_path(e.dir, card_memory_file).c_str(), O_RDWR | O_CLOEXEC);
		if (e.mem_fd < 0)
			return -EIO;
	}
	return dram_transfer(e.mem_fd, j.to_card, j.vecs.data(), j.vecs.size(), j.size, j.offset);
}
