/*
 * Fault rules: "make request R fail with errno E", optionally only after M
 * successes and only N times. Rules live in DIR/faults.json beside the
 * card state and carry counters (requests seen, failures fired) that
 * `ruksim faults` prints, so a transcript can check that a rule was hit.
 * A request name is one of the request table's (PING, GET_INFO, ...) or a
 * window mapping (MMAP_REGS, MMAP_FLASH, MMAP_NVSRAM).
 *
 * A hold rule catches a request instead of failing it: the request waits,
 * before the firmware sees it and without the card lock, until someone
 * releases the hold (`ruksim hold`). A test thus stops a program at a known
 * point, holding whatever it holds (the card's node lock during an update),
 * and lets it go when it has done what it wants beside it.
 *
 * A stop hold catches its request the other way: the request stops its own
 * program (SIGSTOP) inside the driver, with the card lock held, as an
 * operator's stop at the worst moment would, and goes on when the program
 * is continued (SIGCONT); the rule goes then. Every other program of the
 * card meanwhile gives up on the lock after its bounded wait (card_lock.h).
 */
#ifndef RUKSIM_FAULTS_H
#define RUKSIM_FAULTS_H

#include <string>
#include <vector>

#include "tv_types.h"

struct fault_rule {
	std::string request;
	int err = 0;      // errno the request fails with (0 for a hold)
	u32_t after = 0;  // requests that succeed before the first failure
	u32_t times = 0;  // failures before the rule goes quiet; 0: no limit
	u32_t seen = 0;   // requests of this name the rule has seen
	u32_t fired = 0;  // of which it failed (or caught)
	bool hold = false;  // catches one request until released, fails nothing
	u32_t holding = 0;  // a hold: the process whose request waits now
	bool has_arg = false;  // only requests whose integer argument is `arg`
	u64_t arg = 0;
	bool stop = false;  // a hold that stops the program instead (above)
};

using fault_rules = std::vector<fault_rule>;

// A missing file is an empty rule set.
bool faults_load(const std::string &dir, fault_rules &rules, std::string &err);
// Writes the rules through a temporary file; an empty set removes the file.
// Under the card lock it bumps the rules' generation word (card_lock.h).
bool faults_save(const std::string &dir, const fault_rules &rules, std::string &err);

// What the rules make of one request: the errno it fails with (0: none),
// and whether a hold caught it first.
struct fault_hit {
	int err = 0;
	bool held = false;
	bool stop = false;  // the hold that caught it is a stop hold
};

// Counts a request of this name from process PID against every rule for
// it: the errno of the first failing rule that fires, and whether a hold
// rule fired (it then holds PID). ARG is the request's integer argument,
// null for a request that has none; a rule for one argument counts only
// requests with that argument.
fault_hit faults_apply(fault_rules &rules, const std::string &request, u32_t pid,
		       const u64_t *arg = nullptr);
// True while a hold rule holds a request of process PID.
bool faults_holding(const fault_rules &rules, u32_t pid);
// True when a hold rule holds some request.
bool faults_any_held(const fault_rules &rules);
// Removes every hold rule, which lets the requests they hold go on.
void faults_release(fault_rules &rules);
// Removes the stop holds that hold process PID, whose program goes on.
void faults_stop_done(fault_rules &rules, u32_t pid);

// One line per rule for `ruksim faults`.
std::string faults_describe(const fault_rules &rules);

#endif
