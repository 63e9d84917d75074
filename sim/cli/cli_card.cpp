/*
 * `ruksim create`, `show` and `set`: making a card folder and reading and
 * changing its state by field name. `set` checks every assignment on a copy
 * of the state and saves only when all of them are good.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/str_cat.h"
#include "card/board_data.h"
#include "card/card_create.h"
#include "card/card_state.h"
#include "card/field_text.h"
#include "chip/flash_bus.h"
#include "chip/flash_record.h"
#include "cli/cli.h"
#include "firmware/fw_run.h"

int cmd_create(cli_args args)
{
	std::string dir;
	bool blank = false;
	const char *serial = nullptr;
	for (size_t i = 0; i < args.size(); i++) {
		const char *a = args[i];
		if (std::strcmp(a, "--blank") == 0) {
			blank = true;
		} else if (std::strcmp(a, "--serial") == 0) {
			if (i + 1 == args.size())
				return cli_fail("create: --serial needs a serial number");
			if (serial)
				return cli_fail("create: one serial number at a time");
			serial = args[++i];
		} else if (a[0] == '-') {
			return cli_fail(std::string("create: unknown option '") + a + "'");
		} else if (dir.empty()) {
			dir = a;
		} else {
			return cli_fail("create: one folder at a time");
		}
	}
	if (dir.empty())
		return cli_fail("create: which folder? (ruksim create DIR [--blank | --serial TEXT])");
	std::string err;
	if (serial && blank)
		return cli_fail("create: a blank card has no serial number (--serial goes without --blank)");
	if (serial && !board_serial_valid(serial, err))
		return cli_fail("create: " + err);
	// The chip's timing for new cards, so that a whole suite of tests can
	// run on chips as slow as real ones.
	sim_flash timing{};
	const char *timing_text = std::getenv(flash_timing_env);
	bool timed = timing_text && *timing_text;
	if (timed && !flash_timing_parse(timing, timing_text, err))
		return cli_fail(cat("create: ", flash_timing_env, ": ", err));
	if (serial ? !card_create_with_serial(dir, serial, err) : !card_create(dir, blank, err))
		return cli_fail(err);
	if (timed) {
		cli_card held(dir, true);
		if (held.failed())
			return held.status;
		held.card.rec.flash.program_us = timing.program_us;
		held.card.rec.flash.erase_ms = timing.erase_ms;
		if (!card_save(dir, held.card, err))
			return cli_fail(err);
	}
	// The window shows sector 0 of the new flash from the start.
	if (int rc = bus_refresh(dir))
		return cli_fail(cat("cannot make ", card_path(dir, card_bus_file), ": ",
				    std::strerror(-rc)));
	return 0;
}

int cmd_show(cli_args args)
{
	if (args.empty())
		return cli_fail("show: which card? (ruksim show DIR [NAME...])");
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	std::vector<std::string> names(args.begin() + 1, args.end());
	card_state card;
	std::string err, out;
	if (int status = cli_load(dir, card))
		return status;
	if (!show_state(card, names, out, err))
		return cli_fail("show: " + err);
	return cli_print(out) ? 0 : 1;
}

int cmd_set(cli_args args)
{
	if (args.size() < 2)
		return cli_fail("set: nothing to set (ruksim set DIR NAME=VALUE...)");
	std::string dir = args[0];
	if (!cli_is_card(dir))
		return cli_bad_input;
	cli_card held(dir, true);
	if (held.failed())
		return held.status;
	card_state &card = held.card;
	std::string err;
	for (const char *a : args.subspan(1))
		if (!assign_state(card, a, err))
			return cli_fail("set: " + err);
	fw_settle(card);
	if (!card_save(dir, card, err))
		return cli_fail(err);
	return 0;
}
