/*
 * The request pipeline (see request.h). The card lock is held from loading
 * the state to appending the log line, so requests of several processes on
 * one card run one after the other, as a driver would serialize them, and
 * the log lists them in the order they took effect. The DMA engine's
 * requests take a shorter way that leaves the state file alone. A request
 * that a hold rule catches lets go of the card lock, waits for the release
 * and starts over, with the failure the rules gave it then.
 *
 * Nothing slow runs under the lock: the DMA engine's waits and its data
 * moves between the caller's buffers and memory.bin (an engine is this
 * process's own, dma_engine.h), and the file IO a handler leaves for after
 * it (request_ctx::after), run once the lock is let go; the request is
 * logged under the lock again when they are done. A program stopped or
 * slow there holds nobody else, and one stopped under the lock holds the
 * others only for the lock's bounded wait (card_lock.h).
 */
#include "driver/request.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unistd.h>

#include "base/per_card.h"
#include "base/process_id.h"
#include "base/str_cat.h"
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

// Waits until no hold rule holds this process's request any more
// (released, cleared, or the rules unreadable). Polled, and without the
// card lock (the rules file is only ever replaced whole), so that a program
// stopped while it waits here holds nobody: only a test waits here, and a
// release is seen within milliseconds.
void wait_release(const std::string &dir)
{
	const auto pid = static_cast<u32_t>(process_id());
	for (bool first = true;; first = false) {
		if (!first) {
			struct timespec pause{0, 2000000};
			::nanosleep(&pause, nullptr);
		}
		fault_rules rules;
		std::string err;
		if (!faults_load(dir, rules, err) || !faults_holding(rules, pid))
			return;
	}
}

// A stop hold caught the request: the program stops here, inside the
// driver with the card lock held, and once continued the rule goes.
void stop_here(const std::string &dir)
{
	::kill(::getpid(), SIGSTOP);
	fault_rules rules;
	std::string err;
	if (faults_load(dir, rules, err)) {
		faults_stop_done(rules, static_cast<u32_t>(process_id()));
		faults_save(dir, rules, err);
	}
}

// The failure of a request whose card lock could not be had: ETIME, which
// the tools report as a busy card, when another program kept the lock past
// the bounded wait, with the emulator's own line naming that program (once
// per holding: later requests give up at once); EIO when the lock file
// cannot be used at all.
int lock_refused(const card_lock &lock, const std::string &what)
{
	if (!lock.busy())
		return -EIO;
	if (lock.waited_out())
		std::fprintf(stderr, "ruksim: %s: %s\n", lock.busy_text().c_str(), what.c_str());
	return -ETIME;
}

std::string unknown_code(unsigned long code)
{
	char buf[32];
	std::snprintf(buf, sizeof buf, "0x%lx", code);
	return buf;
}

// Fault rules and the firmware's silence as for any request, under the
// card lock; the firmware's clock and health check catch up at the next
// request that loads the state. 0 with the engine that runs the request,
// or a negated errno.
int dma_admit(const std::string &dir, int fired, dma_engine *&engine)
{
	if (fired)
		return fired < 0 ? -EIO : -fired;
	engine = dma_engine_for(dir);
	if (!engine)
		return -EIO;
	return engine->card.rec.fw.silent ? -ETIME : 0;
}

// The request's verdict from the rules, with a stop hold served on the
// spot: false when a hold caught it to wait (RELEASED then holds its
// verdict), else true with the errno to fail with (0 to go on).
bool judge(const std::string &dir, const char *name, std::optional<int> &released,
	   const u64_t *arg, int &fired)
{
	fault_hit hit = verdict(dir, name, released, arg);
	if (hit.held && !hit.stop) {
		released = hit.err;
		return false;
	}
	if (hit.stop)
		stop_here(dir);
	fired = hit.err;
	return true;
}

// The part of a request that runs under the card lock. A DMA request
// leaves ENGINE set to run its handler after the lock (its waits and data
// moves); a handler that leaves work in ctx.after has it run after the lock
// too. False when a hold caught it; DONE when its result is in RC and
// logged.
bool locked_part(request_call &call, const request_row *row, std::optional<int> &released,
		 int &rc, dma_engine *&engine, std::function<int()> &after, bool &done)
{
	card_lock lock(call.dir, true);
	done = true;
	if (!lock.held()) {
		rc = lock_refused(lock, cat(row ? row->name : unknown_code(call.code),
					    " fails with ETIME"));
		return true;
	}
	if (!row) {
		log_append(call.dir, log_line("IOCTL", unknown_code(call.code), -ENOTTY));
		rc = -ENOTTY;
		return true;
	}
	u64_t arg_value = 0;
	const u64_t *arg = integer_arg(*row, call, arg_value);
	int fired = 0;
	if (row->by == served_by::dma) {  // a benchmark's inner loop: no state
		if (!judge(call.dir, row->name, released, arg, fired))
			return false;
		rc = dma_admit(call.dir, fired, engine);
		done = rc != 0;
		if (done)
			log_append(call.dir, log_line(row->name, describe_arg(*row->arg, call.arg), rc));
		return true;
	}
	std::string err;
	card_state card;
	rc = 0;
	if (!card_load_cached(call.dir, card, err)) {
		rc = -EIO;
	} else if (!judge(call.dir, row->name, released, arg, fired)) {
		return false;
	} else if (fired) {
		rc = fired < 0 ? -EIO : -fired;
	} else {
		// The state shows the ids of this process's engine, not those it
		// had when the engine was loaded.
		dma_engine_ids(call.dir, card.rec.aio);
		request_ctx ctx{card, call.dir, call.arg, call.dev_index, call.dev_count};
		rc = fw_dispatch(*row, ctx);
		if (rc == 0 && ctx.dirty && !card_save(call.dir, card, err))
			rc = -EIO;
		if (rc == 0 && ctx.after) {
			after = std::move(ctx.after);
			done = false;
			return true;
		}
	}
	log_append(call.dir, log_line(row->name, describe_arg(*row->arg, call.arg), rc));
	return true;
}

// One attempt at a request: false when a hold caught it (RELEASED then
// holds its verdict), else true with the result in RC. What the request
// leaves for after the card lock runs without it, and the log line is
// added under the lock again once it is done.
bool request_attempt(request_call &call, std::optional<int> &released, int &rc)
{
	const request_row *row = find_request(call.code);
	dma_engine *engine = nullptr;
	std::function<int()> after;
	bool done = true;
	if (!locked_part(call, row, released, rc, engine, after, done))
		return false;
	if (done)
		return true;
	if (engine) {
		request_ctx ctx{engine->card, call.dir, call.arg, call.dev_index, call.dev_count};
		rc = row->handle(ctx);
	} else {
		rc = after();
	}
	card_lock lock(call.dir, true);
	if (lock.held())
		log_append(call.dir, log_line(row->name, describe_arg(*row->arg, call.arg), rc));
	else
		lock_refused(lock, cat("the request log misses ", row->name));
	return true;
}

bool window_attempt(const std::string &dir, const window_row &w,
		    const std::function<int()> &map, std::optional<int> &released, int &rc)
{
	card_lock lock(dir, true);
	if (!lock.held()) {
		rc = lock_refused(lock, cat(w.name, " fails with ETIME"));
		return true;
	}
	int fired = 0;
	if (!judge(dir, w.name, released, nullptr, fired))
		return false;
	if (fired)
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
