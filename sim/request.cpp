/*
 * The request pipeline (see request.h). The card lock is held from loading
 * the state to appending the log line, so requests of several processes on
 * one card run one after the other, as a driver would serialize them, and
 * the log lists them in the order they took effect.
 */
#include "request.h"

#include <cerrno>
#include <cstdio>

#include "faults.h"
#include "fw_run.h"
#include "request_log.h"

namespace {

// Counts the request against the fault rules; the errno of a firing rule,
// 0 to go on, or -1 when the rules cannot be read or written.
int check_faults(const std::string &dir, const std::string &name)
{
	fault_rules rules;
	std::string err;
	if (!faults_load(dir, rules, err))
		return -1;
	if (rules.empty())
		return 0;
	int fired = faults_apply(rules, name);
	if (!faults_save(dir, rules, err))
		return -1;
	return fired;
}

std::string unknown_code(unsigned long code)
{
	char buf[32];
	std::snprintf(buf, sizeof buf, "0x%lx", code);
	return buf;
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
	std::string err;
	card_state card;
	int rc = 0;
	if (!card_load(call.dir, card, err)) {
		rc = -EIO;
	} else if (int fired = check_faults(call.dir, row->name)) {
		rc = fired < 0 ? -EIO : -fired;
	} else {
		request_ctx ctx{card, call.dir, call.arg, call.dev_index, call.dev_count};
		rc = fw_dispatch(*row, ctx);
		if (rc == 0 && ctx.dirty && !card_save(call.dir, card, err))
			rc = -EIO;
		call.window_selected = rc == 0 && ctx.window_selected;
		call.flash_offset = ctx.flash_offset;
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
