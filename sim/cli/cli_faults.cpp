/*
 * `ruksim fail`, `hold`, `faults` and `log`: the fault rules of a card and
 * its request log. Rules name requests as the request table does (PING,
 * GET_INFO, ...) or a window (MMAP_REGS, MMAP_FLASH, MMAP_NVSRAM), and
 * errno values by name or number.
 */
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "base/file_util.h"
#include "base/mono_clock.h"
#include "base/str_cat.h"
#include "base/value_text.h"
#include "card/card_state.h"
#include "cli/cli.h"
#include "driver/errno_names.h"
#include "driver/faults.h"
#include "firmware/firmware.h"

namespace {

// Turns command words into fault rules and keeps them in the card's rules file. `fail` and `hold`
// first build a complete rule from their arguments, so a bad option leaves the file untouched,
// then append it by a load, change and save under the exclusive lock. Listing takes the lock
// shared, and waiting for a hold polls without it. The log command works on a file of its own,
// with the exclusive lock only to empty it. Counts are 32-bit, and an option's missing value
// arrives as null and is refused like a malformed one.
bool parse_count(const char *text, u32_t &out)
{
	u64_t v;
	// Without the range test the cast below would turn 4294967296 into a valid-looking 0.
	if (!text || !parse_u64(text, v) || v > 0xFFFFFFFFu)
		return false;
	out = static_cast<u32_t>(v);
	return true;
}

// Changes the card's rules with CHANGE under the card lock: load, change,
// save. The exit status.
template <typename F>
int change_rules(const std::string &dir, F change)
{
	// Held exclusively from before the load until after the save: two commands adding rules at
	// once would otherwise each save their own list, and one rule would be lost. The card's state
	// is not loaded, as only the rules change.
	cli_card held(dir, true, false);
	if (held.failed())
		return held.status;
	fault_rules rules;
	std::string err;
	if (!faults_load(dir, rules, err))
		return cli_fail(err);
	change(rules);
	if (!faults_save(dir, rules, err))
		return cli_fail(err);
	return 0;
}

// Without reading the rules first: a file spoilt by hand goes too.
int clear_rules(const std::string &dir)
{
	cli_card held(dir, true, false);
	if (held.failed())
		return held.status;
	std::string err;
	if (!faults_save(dir, {}, err))
		return cli_fail(err);
	return 0;
}

}  // namespace

int cmd_fail(cli_args args)
{
	if (args.empty())
		return cli_fail("fail: which card? (ruksim fail DIR REQUEST ERRNO ...)");
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	// Tested before the count below, which the two arguments of this form would not pass. With
	// anything after it, --clear is looked up as a request name instead.
	if (args.size() == 2 && std::strcmp(args[1], "--clear") == 0)
		return clear_rules(dir);
	if (args.size() < 3)
		return cli_fail("fail: needs REQUEST and ERRNO, or --clear");
	fault_rule rule;
	rule.request = args[1];
	if (!find_request_name(rule.request) && !find_window_name(rule.request))
		return cli_fail("fail: unknown request '" + rule.request + "' (see ruksim help)");
	rule.err = errno_parse(args[2]);
	if (rule.err == 0)
		return cli_fail(std::string("fail: unknown errno '") + args[2] + "'");
	// Options come in pairs: in `fail DIR PING EIO --after 2 --times 1` i is 3, then 5. A last
	// option without its value gets null, which parse_count refuses.
	for (size_t i = 3; i < args.size(); i += 2) {
		const char *value = i + 1 < args.size() ? args[i + 1] : nullptr;
		if (std::strcmp(args[i], "--after") == 0) {
			if (!parse_count(value, rule.after))
				return cli_fail("fail: --after needs a count");
		} else if (std::strcmp(args[i], "--times") == 0) {
			if (!parse_count(value, rule.times) || rule.times == 0)
				return cli_fail("fail: --times needs a count of at least 1");
		} else {
			return cli_fail(std::string("fail: unknown option '") + args[i] + "'");
		}
	}
	// The rule goes to the end of the list; rules already there, also for the same request, stay.
	return change_rules(dir, [&](fault_rules &rules) { rules.push_back(rule); });
}

namespace {

// Expects the request name in a[0], which cmd_hold ensures. The rule is good for a single catch,
// so times is fixed at 1 and there is no option for it.
int hold_arm(const std::string &dir, cli_args a)
{
	fault_rule rule;
	rule.request = a[0];
	rule.hold = true;
	rule.times = 1;
	// Stays null for a window, which is how --arg is refused for one further down.
	const request_row *row = find_request_name(rule.request);
	if (!row && !find_window_name(rule.request))
		return cli_fail("hold: unknown request '" + rule.request + "' (see ruksim help)");
	for (size_t i = 1; i < a.size(); i += 2) {
		const char *value = i + 1 < a.size() ? a[i + 1] : nullptr;
		if (std::strcmp(a[i], "--stop") == 0) {
			rule.stop = true;
			// Undoes half of the loop's step of two: --stop at i = 1 sets i to 0, and the loop
			// goes on at 2.
			i--;  // takes no value
		} else if (std::strcmp(a[i], "--after") == 0) {
			if (!parse_count(value, rule.after))
				return cli_fail("hold: --after needs a count");
		} else if (std::strcmp(a[i], "--arg") == 0) {
			if (!row || !request_takes_integer(*row))
				return cli_fail("hold: " + rule.request + " takes no integer argument");
			if (!value || !parse_u64(value, rule.arg))
				return cli_fail("hold: --arg needs a number");
			// Kept beside the value because 0 is an argument one may ask for.
			rule.has_arg = true;
		} else {
			return cli_fail(std::string("hold: unknown option '") + a[i] + "'");
		}
	}
	return change_rules(dir, [&](fault_rules &rules) { rules.push_back(rule); });
}

int hold_release(const std::string &dir)
{
	return change_rules(dir, faults_release);
}

// Polls the rules until a hold has caught a request, or SECONDS pass.
// Without the card lock: the rules file is only ever replaced whole, and a
// stop hold keeps the lock while its program is stopped.
int hold_wait(const std::string &dir, cli_args a)
{
	u32_t seconds = 60;
	if (a.size() > 1 || (a.size() == 1 && (!parse_count(a[0], seconds) || seconds == 0)))
		return cli_fail("hold: usage: ruksim hold DIR wait [SECONDS]");
	// Multiplied in 64 bits: the largest count, 4294967295 s, gives about 4.3e18 ns and fits,
	// while 32 bits would overflow from 5 s on. The monotonic clock keeps the wait right when the
	// wall clock is set.
	u64_t deadline = monotonic_ns() + u64_t{seconds} * 1'000'000'000u;
	for (;;) {
		fault_rules rules;
		std::string err;
		if (!faults_load(dir, rules, err))
			return cli_fail(err);
		// Looked at before the deadline, so a request caught during the last pause still counts as
		// success.
		if (faults_any_held(rules))
			return 0;
		if (monotonic_ns() >= deadline)
			break;
		struct timespec pause{0, 5000000};
		::nanosleep(&pause, nullptr);
	}
	// Called for its message only; the status returned is the time-out's own, so that a script can
	// tell it from bad input.
	cli_fail(cat("hold: no request caught within ", std::to_string(seconds), " s"));
	return cli_hold_timeout;
}

}  // namespace

int cmd_hold(cli_args args)
{
	if (args.size() < 2)
		return cli_fail("hold: usage: ruksim hold DIR REQUEST [--arg N] [--after M] [--stop] | "
				"wait [SECONDS] | release");
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	// The words release and wait are taken here, before any lookup of a request name.
	if (std::strcmp(args[1], "release") == 0) {
		if (args.size() != 2)
			return cli_fail("hold: release takes no arguments");
		return hold_release(dir);
	}
	if (std::strcmp(args[1], "wait") == 0)
		return hold_wait(dir, args.subspan(2));
	return hold_arm(dir, args.subspan(1));
}

int cmd_faults(cli_args args)
{
	if (args.size() != 1)
		return cli_fail("faults: which card? (ruksim faults DIR)");
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	fault_rules rules;
	std::string err;
	{
		// The block gives up the shared lock before printing, so that a slow reader of the output
		// does not keep other commands from the card.
		card_lock lock(dir, false);
		if (lock.busy())
			return cli_lock_busy(lock);
		if (!faults_load(dir, rules, err))
			return cli_fail(err);
	}
	return cli_print(faults_describe(rules)) ? 0 : 1;
}

int cmd_log(cli_args args)
{
	bool clear = args.size() == 2 && std::strcmp(args[1], "--clear") == 0;
	if (args.empty() || (args.size() > 1 && !clear))
		return cli_fail("log: usage: ruksim log DIR [--clear]");
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	std::string path = card_path(dir, card_log_file);
	// Exclusive only to empty the log; printing shares the lock with other readers.
	card_lock lock(dir, clear);
	if (lock.busy())
		return cli_lock_busy(lock);
	if (clear) {
		if (!lock.held())
			return cli_lock_failed(dir);
		unique_fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
		if (!f.ok())
			return cli_fail(path + ": " + std::strerror(errno));
		return 0;
	}
	std::string text;
	// A card without a log file has logged nothing: the text stays empty and the status is 0.
	if (!read_whole_file(path, text) && errno != ENOENT)
		return cli_fail(path + ": " + std::strerror(errno));
	return cli_print(text) ? 0 : 1;
}
