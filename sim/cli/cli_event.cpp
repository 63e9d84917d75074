/*
 * `ruksim event`: adds an event to a card's ring the way its firmware does
 * (fw_ring.h: a full ring drops its oldest unread entry), and lists the
 * ring. The pointers themselves are set with `ruksim set events.*`, which
 * may put them out of range on purpose.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/str_cat.h"
#include "base/value_text.h"
#include "card/card_state.h"
#include "cli/cli.h"
#include "firmware/fw_ring.h"

namespace {

constexpr const char *event_usage =
	"event: ruksim event DIR add NUM DATA [--time T] [--severity S] | event DIR list [--all]";

// The bound is inclusive. add() relies on it: with values held to the width of their field, its
// later casts to 32, 16 and 8 bits lose nothing.
bool number(const char *text, u64_t max, u64_t &v)
{
	return parse_u64(text, v) && v <= max;
}

std::string pointers(const event_log_t &e)
{
	return cat("rd=", std::to_string(e.e_rd_ptr), " wr=", std::to_string(e.e_wr_ptr),
		   " max=", std::to_string(e.e_max_events));
}

int add(const std::string &dir, cli_args args)
{
	u64_t num, data, time = 0, severity = 0;
	bool has_time = false;
	if (args.size() < 2 || !number(args[0], 0xFFFF, num) || !number(args[1], 0xFFFFFFFF, data))
		return cli_fail("event add: NUM (0-65535) and DATA (32 bits) are needed");
	// Options come in pairs of name and value, hence the step of two; when one is repeated, the
	// last value wins.
	for (size_t i = 2; i < args.size(); i += 2) {
		bool is_time = std::strcmp(args[i], "--time") == 0;
		if (!is_time && std::strcmp(args[i], "--severity") != 0)
			return cli_fail(cat("event add: unknown option '", args[i], "'"));
		// Both targets are u64_t, so the conditional yields the variable itself and number()
		// writes straight into `time` or `severity`.
		if (i + 1 >= args.size() || !number(args[i + 1], is_time ? 0xFFFFFFFF : 0xFF,
						    is_time ? time : severity))
			return cli_fail(cat("event add: ", args[i], " needs a number (",
					    is_time ? "32 bits" : "0-255", ")"));
		// Kept apart from the value so that "--time 0" stamps the event with 0, while no --time
		// takes the card's uptime.
		has_time = has_time || is_time;
	}
	// The exclusive lock lasts until the function returns, so load, append and save are one step
	// for others that take the lock. The arguments are checked before it.
	cli_card held(dir, true);
	if (held.failed())
		return held.status;
	card_state &card = held.card;
	std::string err;
	ruk_event_t ev{has_time ? static_cast<u32_t>(time) : card.rec.info.r_uptime,
		       static_cast<u16_t>(num), static_cast<u8_t>(severity), 0,
		       static_cast<u32_t>(data)};
	if (!ring_usable(card.rec.events))
		return cli_fail("event add: the ring takes no events (" + pointers(card.rec.events) + ")");
	// A failed append returns before card_save is reached.
	if (!ring_append(dir, card, ev))
		return cli_fail(cat("event add: cannot write ", card_path(dir, card_nvsram_file)));
	if (!card_save(dir, card, err))
		return cli_fail(err);
	return 0;
}

int list(const std::string &dir, cli_args args)
{
	bool all = args.size() == 1 && std::strcmp(args[0], "--all") == 0;
	if (!args.empty() && !all)
		return cli_fail(event_usage);
	card_state card;
	std::string err;
	std::vector<ring_entry> entries;
	{
		// One lock spans the load and the ring read, so that the pointers and the entries belong
		// together. The block ends it before the printing, which may wait on a slow reader of the
		// output.
		card_lock lock(dir, false);
		if (lock.busy())
			return cli_lock_busy(lock);
		if (!card_load(dir, card, err))
			return cli_fail(err);
		if (!ring_list(dir, card, all, entries))
			return cli_fail("event list: the ring cannot be read (" +
					pointers(card.rec.events) + ")");
	}
	std::string out = cat(pointers(card.rec.events), " unread=",
			      std::to_string(ring_unread(card.rec.events)), "\n");
	for (const ring_entry &r : entries) {
		char line[96];
		std::snprintf(line, sizeof line, "%u: time=%u num=%u severity=%u data=0x%x\n", r.index,
			      r.ev.e_time, r.ev.e_num, r.ev.e_severity, r.ev.e_data);
		out += line;
	}
	return cli_print(out) ? 0 : 1;
}

}  // namespace

int cmd_event(cli_args args)
{
	if (args.size() < 2)
		return cli_fail(event_usage);
	// The folder is checked before the subcommand word, so a bad folder is reported first. The
	// handlers get what follows that word, so their args[0] is NUM or --all.
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	if (std::strcmp(args[1], "add") == 0)
		return add(dir, args.subspan(2));
	if (std::strcmp(args[1], "list") == 0)
		return list(dir, args.subspan(2));
	return cli_fail(event_usage);
}
