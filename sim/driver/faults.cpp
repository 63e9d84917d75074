/*
 * Fault rules and their counters (see faults.h). A rule fires for the
 * (after + 1)-th request of its name and each one after it, until it has
 * fired `times` times (or for ever when times is 0).
 */
#include "driver/faults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "base/file_util.h"
#include "card/card_state.h"
#include "driver/errno_names.h"

using json = nlohmann::ordered_json;

bool faults_load(const std::string &dir, fault_rules &rules, std::string &err)
{
	// RULES fills up rule by rule, so a failure partway leaves the rules read before the bad one
	// in it; callers must go by the result.
	rules.clear();
	std::string path = card_path(dir, card_faults_file);
	std::string text;
	if (!read_whole_file(path, text)) {
		if (errno == ENOENT)
			return true;
		err = path + ": " + std::strerror(errno);
		return false;
	}
	json doc = json::parse(text, nullptr, false);
	if (doc.is_discarded() || !doc.is_array()) {
		err = path + ": not a JSON array of rules";
		return false;
	}
	for (const json &r : doc) {
		fault_rule rule;
		// A missing key reads as null, which is not a string, so the lookups by key further down
		// find what they need.
		if (!r.is_object() || !r.value("request", json()).is_string() ||
		    !(r.value("errno", json()).is_string() || r.value("hold", false) == true)) {
			err = path + ": bad rule";
			return false;
		}
		rule.request = r["request"].get<std::string>();
		rule.hold = r.value("hold", false);
		rule.stop = rule.hold && r.value("stop", false);
		rule.after = r.value("after", 0u);
		rule.times = r.value("times", 0u);
		rule.seen = r.value("seen", 0u);
		rule.fired = r.value("fired", 0u);
		rule.holding = r.value("holding", 0u);
		if (r.contains("arg")) {
			// Negative numbers and fractions are refused, as faults_apply compares the argument as
			// an unsigned 64-bit value.
			if (!r["arg"].is_number_unsigned()) {
				err = path + ": bad argument in rule for " + rule.request;
				return false;
			}
			rule.has_arg = true;
			rule.arg = r["arg"].get<u64_t>();
		}
		// Set whatever the file says, so that faults_apply can test holds and failures alike with
		// fired < times.
		if (rule.hold)
			rule.times = 1;  // a hold catches one request
		else
			rule.err = errno_parse(r["errno"].get<std::string>());
		if (!rule.hold && rule.err == 0) {
			err = path + ": bad errno in rule for " + rule.request;
			return false;
		}
		rules.push_back(rule);
	}
	return true;
}

namespace {

// Tells every process's copy of the rules that the file changed.
void rules_changed(const std::string &dir)
{
	// Without the card lock the word stays as it is. check_faults compares it with the value its
	// copy was loaded at and reads the file again when they differ, so it must change after the
	// file does.
	if (const card_lock *lock = card_lock_held(dir))
		lock->shared()->faults_gen++;
}

}  // namespace

bool faults_save(const std::string &dir, const fault_rules &rules, std::string &err)
{
	std::string path = card_path(dir, card_faults_file);
	if (rules.empty()) {
		// A file that is already gone is the wanted result, not a failure.
		if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
			err = path + ": " + std::strerror(errno);
			return false;
		}
		rules_changed(dir);
		return true;
	}
	json doc = json::array();
	for (const fault_rule &r : rules) {
		json rule;
		// A hold is written without times or errno, because faults_load sets the first to 1 and
		// asks for no errno when hold is true.
		if (r.hold)
			rule = {{"request", r.request},
				{"hold", true},
				{"after", r.after},
				{"seen", r.seen},
				{"fired", r.fired},
				{"holding", r.holding}};
		else
			rule = {{"request", r.request},
				{"errno", errno_name(r.err)},
				{"after", r.after},
				{"times", r.times},
				{"seen", r.seen},
				{"fired", r.fired}};
		if (r.stop)
			rule["stop"] = true;
		if (r.has_arg)
			rule["arg"] = r.arg;
		doc.push_back(std::move(rule));
	}
	if (!replace_file(path, doc.dump(2) + "\n")) {
		err = path + ": " + std::strerror(errno);
		return false;
	}
	rules_changed(dir);
	return true;
}

// With after=2 and times=1, requests one and two only raise seen; the third has seen 3 > 2 and
// fired 0 < 1, so it fires; the fourth finds fired at 1 and passes.
fault_hit faults_apply(fault_rules &rules, const std::string &request, u32_t pid,
		       const u64_t *arg)
{
	fault_hit hit;
	for (fault_rule &r : rules) {
		if (r.request != request || (r.has_arg && (!arg || *arg != r.arg)))
			continue;
		r.seen++;
		bool due = r.seen > r.after && (r.times == 0 || r.fired < r.times);
		// One request can take both a hold and an errno, and the errno then applies after the
		// release. A due rule that loses to an earlier one of its kind counts the request as seen
		// but not fired, so it can still fire on a later one.
		if (due && r.hold && !hit.held) {
			r.fired++;
			r.holding = pid;
			hit.held = true;
			hit.stop = r.stop;
		} else if (due && !r.hold && hit.err == 0) {
			r.fired++;
			hit.err = r.err;
		}
	}
	return hit;
}

bool faults_holding(const fault_rules &rules, u32_t pid)
{
	for (const fault_rule &r : rules)
		if (r.hold && r.holding == pid)
			return true;
	return false;
}

bool faults_any_held(const fault_rules &rules)
{
	for (const fault_rule &r : rules)
		if (r.hold && r.holding != 0)
			return true;
	return false;
}

void faults_release(fault_rules &rules)
{
	// Armed holds go as well as those with a waiting request. The waiting process notices only
	// once the caller has saved the rules, since wait_release polls the file.
	std::erase_if(rules, [](const fault_rule &r) { return r.hold; });
}

void faults_stop_done(fault_rules &rules, u32_t pid)
{
	std::erase_if(rules, [pid](const fault_rule &r) { return r.stop && r.holding == pid; });
}

std::string faults_describe(const fault_rules &rules)
{
	std::string out;
	for (const fault_rule &r : rules) {
		std::string name = r.request;
		if (r.has_arg) {
			char buf[32];
			std::snprintf(buf, sizeof buf, " arg=0x%llx", static_cast<unsigned long long>(r.arg));
			name += buf;
		}
		if (r.hold) {
			// "armed" means the hold has caught nothing yet; holding stays set from the catch
			// until the rule is removed.
			out += name + (r.stop ? " hold --stop after=" : " hold after=") +
			       std::to_string(r.after) +
			       " seen=" + std::to_string(r.seen) +
			       (r.holding ? " holding pid " + std::to_string(r.holding)
					  : std::string(" armed")) +
			       "\n";
			continue;
		}
		out += name + " " + errno_name(r.err) + " after=" + std::to_string(r.after) +
		       " times=" + (r.times ? std::to_string(r.times) : std::string("always")) +
		       " seen=" + std::to_string(r.seen) + " fired=" + std::to_string(r.fired) +
		       "\n";
	}
	return out;
}
