/*
 * The card's DMA engine as a timing model. Asynchronous requests get ids
 * 0, 1, 2, ... and are served one after another: a request starts when it
 * is submitted or when the previous one completed, whichever is later, and
 * takes latency_us + size / bandwidth_mbs (sim_dma in card_state.h), so
 * ids complete in order and a barrier completes after everything before it.
 * Times are CLOCK_MONOTONIC nanoseconds.
 *
 * The engine of a card lives in the memory of the process that sends the
 * requests, not in state.json: a driver keeps its queue in the kernel, and
 * rewriting the state file for every request would make the emulator, not
 * the model, the bottleneck of a benchmark. The pending requests keep their
 * iovec addresses, and the data moves between those buffers and memory.bin
 * when a later request (AIO, GET_COMPLETED_ID, WAIT_COMPLETION) of the same
 * process observes the completion; a program that reuses a buffer too early
 * thus writes the reused contents, as it would on the card. The engine is
 * loaded from the state at its first request, under the card lock, and
 * written back (ids, busy_until_ns, the aio counter) when the process
 * closes its last descriptor of the card or exits, the data of its last
 * requests moved first.
 *
 * An engine belongs to its process, so its requests run without the card
 * lock, under the engine's own mutex, and wait with no lock at all: their
 * waits and data moves (the caller's buffers may be slow to reach) hold no
 * other program of the card.
 */
#ifndef RUKSIM_DMA_ENGINE_H
#define RUKSIM_DMA_ENGINE_H

#include <deque>
#include <mutex>
#include <string>
#include <sys/uio.h>
#include <vector>

#include "card/card_state.h"

struct dma_job {
	u64_t id;
	u64_t done_ns;  // when the model completes it
	bool to_card;
	u64_t offset;
	u64_t size;
	std::vector<iovec> vecs;  // addresses in this process
};

struct dma_engine {
	std::mutex lock;  // the fields below but dir and card, and the data moves
	std::string dir;
	card_state card;  // as loaded at first use: DRAM size, settings
	u64_t next_id = 0;
	u64_t completed_id = ~u64_t{0};
	u64_t busy_until_ns = 0;
	u32_t submitted = 0;  // requests since loading, for counters.aio
	std::deque<dma_job> pending;
	int mem_fd = -1;      // memory.bin, opened at the first transfer
};

u64_t dma_now_ns();
// Nanoseconds the model gives one request of SIZE bytes.
u64_t dma_cost_ns(const sim_dma &d, u64_t size);
// The engine of the card at DIR, loaded from its state on first use (the
// caller then holds the card lock); null when the state cannot be read.
dma_engine *dma_engine_for(const std::string &dir);
// The engine of DIR if this process has one, else null.
dma_engine *dma_engine_find(const std::string &dir);
// The ids of this process's engine of DIR into AIO, when it has one.
void dma_engine_ids(const std::string &dir, sim_aio &aio);
// Completes, in id order, every pending request whose time has come by NOW
// (none while stalled), moving its data. The caller holds e.lock.
void dma_advance(dma_engine &e, u64_t now);
// Moves the data of one request; 0 or a negated errno. The caller holds
// e.lock.
int dma_move(dma_engine &e, const dma_job &j);
// Sleeps until CLOCK_MONOTONIC reaches NS: a coarse sleep, then a short
// spin, since the kernel's timer slack would otherwise add tens of
// microseconds to every wait and the model's latency with it.
void dma_sleep_until(u64_t ns);
// Writes the engine of DIR back into the state and forgets it. Requests
// still pending complete now with their data (as a driver finishes its
// queue when the device is released), unless the engine is stalled, in
// which case they stay pending in the ids. Takes the card lock for the
// write-back only; when another program keeps it past the bounded wait,
// the ids are not written back, and a line on standard error says so.
void dma_release(const std::string &dir);

#endif
