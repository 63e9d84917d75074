/*
 * The request pipeline (see request.h). The card lock is held from loading
 * the state to appending the log line, so requests of several processes on
 * one card run one after the other, as a driver would serialize them, and
 * the log lists them in the order they took effect. The DMA engine's
 * requests take a shorter way that leaves the state file alone. A request
 * that a hold rule catches lets go of the card lock, waits for the release
 * and starts over, with the failure the rules gave it then.
 */
#include "driver/request.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>

#include "base/per_card.h"
#include "base/process_id.h"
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

// Counts the request against the fault rules: the errno of a firing rule
// (0 to go on, -1 when the rules cannot be read or written), and whether a
// hold caught it. The caller holds the card lock.
fault_hit check_faults(const std::string &dir, const char *name, const u64_t *arg = nullptr)
{
	std::string err;
	const card_lock *lock = card_lock_held(dir);
	if (!lock)
		return {-1, false};  // the copy is only ever used under the lock
	rules_copy &c = per_card<rules_copy>(dir);
	if (c.epoch != lock->link_epoch() || c.gen != lock->shared()->faults_gen) {
		c.epoch = 0;
		if (!faults_load(dir, c.rules, err))
			return {-1, false};
		c.gen = lock->shared()->faults_gen;
		c.epoch = lock->link_epoch();
	}
	if (c.rules.empty())
		return {};
	fault_hit hit = faults_apply(c.rules, name, static_cast<u32_t>(process_id()), arg);
	if (!faults_save(dir, c.rules, err)) {
		c.epoch = 0;
		return {-1, false};
	}
	c.gen = lock->shared()->faults_gen;
	return hit;
}

// The rules' verdict for a request: counted now, or the one it had when a
// hold caught it (RELEASED), which is not counted again.
fault_hit verdict(const std::string &dir, const char *name, const std::optional<int> &released,
		  const u64_t *arg = nullptr)
{
	return released ? fault_hit{*released, false} : check_faults(dir, name, arg);
}

// The integer argument of a request that takes one, for rules that match it.
const u64_t *integer_arg(const request_row &row, const request_call &call, u64_t &store)
{
	if (!request_takes_integer(row))
		return nullptr;
	store = call.arg;
	return &store;
}

// Waits, without the card lock, until no hold rule holds this process's
// request any more (released, cleared, or the rules unreadable). Polled:
// only a test waits here, and a release is seen within milliseconds.
void wait_release(const std::string &dir)
{
	const auto pid = static_cast<u32_t>(process_id());
	u64_t seen_gen = 0;
	for (bool first = true;; first = false) {
		if (!first) {
			struct timespec pause{0, 2000000};
			::nanosleep(&pause, nullptr);
		}
		card_lock lock(dir, true);
		if (!lock.held())
			return;
		u64_t gen = lock.shared()->faults_gen;
		if (!first && gen == seen_gen)
			continue;
		seen_gen = gen;
		fault_rules rules;
		std::string err;
		if (!faults_load(dir, rules, err) || !faults_holding(rules, pid))
			return;
	}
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
int dma_fast_request(request_call &call, const request_row &row, int fired)
{
	if (fired)
		return fired < 0 ? -EIO : -fired;
	dma_engine *e = dma_engine_for(call.dir);
	if (!e)
		return -EIO;
	if (e->card.rec.fw.silent)
		return -ETIME;
	request_ctx ctx{e->card, call.dir, call.arg, call.dev_index, call.dev_count};
	return row.handle(ctx);
}

// One attempt at a request under the card lock: false when a hold caught
// it (RELEASED then holds its verdict), else true with the result in RC.
bool request_attempt(request_call &call, std::optional<int> &released, int &rc)
{
	card_lock lock(call.dir, true);
	if (!lock.held()) {
		rc = -EIO;
		return true;
	}
	const request_row *row = find_request(call.code);
	if (!row) {
		log_append(call.dir, log_line("IOCTL", unknown_code(call.code), -ENOTTY));
		rc = -ENOTTY;
		return true;
	}
	u64_t arg_value = 0;
	const u64_t *arg = integer_arg(*row, call, arg_value);
	if (dma_request(row->code)) {
		fault_hit hit = verdict(call.dir, row->name, released, arg);
		if (hit.held) {
			released = hit.err;
			return false;
		}
		rc = dma_fast_request(call, *row, hit.err);
		log_append(call.dir, log_line(row->name, describe_arg(row->arg, call.arg), rc));
		return true;
	}
	std::string err;
	card_state card;
	rc = 0;
	fault_hit hit;
	if (!card_load_cached(call.dir, card, err)) {
		rc = -EIO;
	} else if (hit = verdict(call.dir, row->name, released, arg); hit.held) {
		released = hit.err;
		return false;
	} else if (int fired = hit.err) {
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
	return true;
}

bool window_attempt(const std::string &dir, const window_row &w,
		    const std::function<int()> &map, std::optional<int> &released, int &rc)
{
	card_lock lock(dir, true);
	if (!lock.held()) {
		rc = -EIO;
		return true;
	}
	fault_hit hit = verdict(dir, w.name, released);
	if (hit.held) {
		released = hit.err;
		return false;
	}
	if (int fired = hit.err)
		rc = fired < 0 ? -EIO : -fired;
	else
		rc = map();
	log_append(dir, log_line(w.name, "", rc));
	return true;
}

}  // namespace

int card_request(request_call &call)
{
	std::optional<int> released;
	int rc = 0;
	while (!request_attempt(call, released, rc))
		wait_release(call.dir);
	return rc;
}

int card_window_request(const std::string &dir, const window_row &w,
			const std::function<int()> &map)
{
	std::optional<int> released;
	int rc = 0;
	while (!window_attempt(dir, w, map, released, rc))
		wait_release(dir);
	return rc;
}
