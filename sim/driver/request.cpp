/*
 * The request pipeline (see request.h). The card lock is held from loading
 * the state to appending the log line, so requests of several processes on
 * one card run one after the other, as a driver would serialize them, and
 * the log lists them in the order they took effect. The DMA engine's
 * requests take a shorter way that leaves the state file alone.
 */
#include "driver/request.h"

#include <cerrno>
#include <cstdio>

#include "base/per_card.h"
#include "driver/faults.h"
#include "driver/request_log.h"
#include "firmware/dma_engine.h"
#include "firmware/fw_run.h"

namespace {

// This process's copy of a card's fault rules, valid for one link epoch and
// generation of the card's lock (most cards have none, and a request then
// costs no file access for them).
struct rules_copy {
	std::string dir;
	u64_t epoch = 0;
	u64_t gen = 0;
	fault_rules rules;
};

// Counts the request against the fault rules; the errno of a firing rule,
// 0 to go on, or -1 when the rules cannot be read or written. The caller
// holds the card lock.
int check_faults(const std::string &dir, const char *name)
{
	std::string err;
	const card_lock *lock = card_lock_held(dir);
	if (!lock)
		return -1;  // the copy is only ever used under the lock
	rules_copy &c = per_card<rules_copy>(dir);
	if (c.epoch != lock->link_epoch() || c.gen != lock->shared()->faults_gen) {
		c.epoch = 0;
		if (!faults_load(dir, c.rules, err))
			return -1;
		c.gen = lock->shared()->faults_gen;
		c.epoch = lock->link_epoch();
	}
	if (c.rules.empty())
		return 0;
	int fired = faults_apply(c.rules, name);
	if (!faults_save(dir, c.rules, err)) {
		c.epoch = 0;
		return -1;
	}
	c.gen = lock->shared()->faults_gen;
	return fired;
}

std::string unknown_code(unsigned long code)
{
	char buf[32];
	std::snprintf(buf, sizeof buf, "0x%lx", code);
	return buf;
}

// The requests of the DMA engine, which skip loading and saving the state
// (dma_engine.h): they are a benchmark's inner loop.
bool dma_request(unsigned long code)
{
	return code == RUK_IOC_AIO || code == RUK_IOC_GET_COMPLETED_ID ||
	       code == RUK_IOC_WAIT_COMPLETION;
}

// Fault rules and the firmware's silence as for any request; the firmware's
// clock and health check catch up at the next request that loads the state.
int dma_fast_request(request_call &call, const request_row &row)
{
	if (int fired = check_faults(call.dir, row.name))
		return fired < 0 ? -EIO : -fired;
	dma_engine *e = dma_engine_for(call.dir);
	if (!e)
		return -EIO;
	if (e->card.rec.fw.silent)
		return -ETIME;
	request_ctx ctx{e->card, call.dir, call.arg, call.dev_index, call.dev_count};
	return row.handle(ctx);
}

}  // namespace

int card_request(request_call &call)
{
	card_lock lock(call.dir, true);
	if (!lock.held())
		return -EIO;
	const request_row *row = find_request(call.code);
	if (!row) {
		log_append(call.dir, log_line("IOCTL", unknown_code(call.code), -ENOTTY));
		return -ENOTTY;
	}
	if (dma_request(row->code)) {
		int rc = dma_fast_request(call, *row);
		log_append(call.dir, log_line(row->name, describe_arg(row->arg, call.arg), rc));
		return rc;
	}
	std::string err;
	card_state card;
	int rc = 0;
	if (!card_load_cached(call.dir, card, err)) {
		rc = -EIO;
	} else if (int fired = check_faults(call.dir, row->name)) {
		rc = fired < 0 ? -EIO : -fired;
	} else {
		// The state shows the ids of this process's engine, not those it
		// had when the engine was loaded.
		if (const dma_engine *e = dma_engine_find(call.dir)) {
			card.rec.aio.next_id = e->next_id;
			card.rec.aio.completed_id = e->completed_id;
		}
		request_ctx ctx{card, call.dir, call.arg, call.dev_index, call.dev_count};
		rc = fw_dispatch(*row, ctx);
		if (rc == 0 && ctx.dirty && !card_save(call.dir, card, err))
			rc = -EIO;
	}
	log_append(call.dir, log_line(row->name, describe_arg(row->arg, call.arg), rc));
	return rc;
}

int card_window_request(const std::string &dir, const window_row &w,
			const std::function<int()> &map)
{
	card_lock lock(dir, true);
	if (!lock.held())
		return -EIO;
	int rc;
	if (int fired = check_faults(dir, w.name))
		rc = fired < 0 ? -EIO : -fired;
	else
		rc = map();
	log_append(dir, log_line(w.name, "", rc));
	return rc;
}
