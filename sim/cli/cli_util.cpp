/*
 * What every ruksim command shares (see cli.h): its error line, the checks
 * of a card folder, the card opened under its lock, and checked output.
 */
#include "cli/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "base/str_cat.h"

// Gives the commands their exit statuses and the guarded way to a card's state. A cli_card takes
// the lock as it is built and then loads the state if asked; any failure has been printed by then,
// so callers just return its status.
int cli_fail(const std::string &msg)
{
	std::fprintf(stderr, "ruksim: %s\n", msg.c_str());
	return cli_bad_input;
}

bool cli_is_card(const std::string &dir)
{
	if (::access(card_path(dir, card_state_file).c_str(), F_OK) == 0)
		return true;
	cli_fail(dir + " is not a card folder (no " + card_state_file + ")");
	return false;
}

int cli_lock_failed(const std::string &dir)
{
	return cli_fail(cat("cannot lock ", card_path(dir, card_lock_file), ": ", std::strerror(errno)));
}

int cli_lock_busy(const card_lock &lock)
{
	std::fprintf(stderr, "ruksim: %s\n", lock.busy_text().c_str());
	return cli_card_held;
}

bool cli_print(const std::string &text)
{
	// The flush is part of the result, as a write error may show only there.
	return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
	       std::fflush(stdout) == 0;
}

// Only an exclusive caller fails when the lock is neither busy nor held; a shared one goes on to
// load.
cli_card::cli_card(const std::string &dir, bool exclusive, bool load) : lock(dir, exclusive)
{
	std::string err;
	if (lock.busy())
		status = cli_lock_busy(lock);
	else if (exclusive && !lock.held())
		status = cli_lock_failed(dir);
	else if (load && !card_load(dir, card, err))
		status = cli_fail(err);
}

int cli_load(const std::string &dir, card_state &card)
{
	cli_card held(dir, false);
	if (held.failed())
		return held.status;
	card = std::move(held.card);
	return 0;
}
