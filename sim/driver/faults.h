/*
 * Fault rules: "make request R fail with errno E", optionally only after M
 * successes and only N times. Rules live in DIR/faults.json beside the
 * card state and carry counters (requests seen, failures fired) that
 * `ruksim faults` prints, so a transcript can check that a rule was hit.
 * A request name is one of the request table's (PING, GET_INFO, ...) or a
 * window mapping (MMAP_REGS, MMAP_FLASH, MMAP_NVSRAM).
 */
#ifndef RUKSIM_FAULTS_H
#define RUKSIM_FAULTS_H

#include <string>
#include <vector>

#include "tv_types.h"

struct fault_rule {
	std::string request;
	int err = 0;      // errno the request fails with
	u32_t after = 0;  // requests that succeed before the first failure
	u32_t times = 0;  // failures before the rule goes quiet; 0: no limit
	u32_t seen = 0;   // requests of this name the rule has seen
	u32_t fired = 0;  // of which it failed
};

using fault_rules = std::vector<fault_rule>;

// A missing file is an empty rule set.
bool faults_load(const std::string &dir, fault_rules &rules, std::string &err);
// Writes the rules through a temporary file; an empty set removes the file.
// Under the card lock it bumps the rules' generation word (card_lock.h).
bool faults_save(const std::string &dir, const fault_rules &rules, std::string &err);

// Counts a request of this name against every rule for it and returns the
// errno of the first rule that fires, 0 when none does.
int faults_apply(fault_rules &rules, const std::string &request);

// One line per rule for `ruksim faults`.
std::string faults_describe(const fault_rules &rules);

#endif
