/*
 * ruk: the Ruk cards for operators and their scripts. One table of
 * sub-commands; the command line is read here once for all of them:
 *
 *   ruk [--json] COMMAND [OPTIONS] [OPERANDS]
 *
 * Options may come before or after the operands; "--" ends them. --help
 * (the whole command's or a sub-command's) and --version go to standard
 * output with status 0.
 */
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <span>
#include <string>

#include "common/version.h"
#include "ruk.h"
#include "ruk_numarg.h"
#include "ruk_std_fds.h"

namespace {

// The last four fields are the accepted OPT_ bits, the fewest and the most operands (-1: no limit)
// and the function to run. main() checks a command line against its row, and usage() prints the
// rows in this order.
constexpr subcommand COMMANDS[] = {
	{"list", "[--json]", "every card: node, serial, board, firmware, state", 0, 0, 0, run_list},
	{"status", "[--json] [CARD...]", "a card's values, with units and dates", 0, 0, -1,
	 run_status},
	{"health", "[--json] [CARD...]", "PASSED, WARNING or FAILED, with the reasons", 0, 0, -1,
	 run_health},
	{"events", "[--json] [--clear] [CARD...]", "the unread events; --clear consumes those shown",
	 OPT_CLEAR, 0, -1, run_events},
	{"plan", "[--json] CARD PACKAGE", "what updating the card with the package would do", 0, 2,
	 2, run_plan},
	{"update", "[--json] [--yes] [--reset] CARD PACKAGE",
	 "update the card from the package (asks first; --yes for scripts)", OPT_YES | OPT_RESET, 2,
	 2, run_update},
	{"reset", "[--json] [--timeout SECONDS] CARD",
	 "reset the firmware, wait until it answers, show what runs", OPT_TIMEOUT, 1, 1, run_reset},
};

// The numbers repeat those of exit_status by hand; change both together.
constexpr const char *USAGE_TAIL =
	"\n"
	"A CARD is a node (/dev/tvruk0) or a serial number; no CARD means every card.\n"
	"--json writes one JSON document to standard output.\n"
	"Exit status: 0 done; 1 wrong command line; 2 no such card; 3 card busy;\n"
	"4 card not answering; 5 refused; 6 failed part way (run it again);\n"
	"7 failed. health gives a bit mask instead: see ruk(8).\n";

std::string usage()
{
	std::string u = "Usage: ruk [--json] COMMAND [OPTIONS] [OPERANDS]\n\nCommands:\n";
	for (const subcommand &c : COMMANDS) {
		std::string line = std::string("  ") + c.name + " " + c.synopsis;
		u += line + "\n      " + c.summary + "\n";
	}
	return u + USAGE_TAIL;
}

std::string command_usage(const subcommand &c)
{
	return std::string("Usage: ruk ") + c.name + " " + c.synopsis + "\n" + c.summary + "\n";
}

// The name must match in full. The result points into the constant table, so it stays valid for
// the whole run.
const subcommand *find_command(std::string_view name)
{
	for (const subcommand &c : COMMANDS)
		if (name == c.name)
			return &c;
	return nullptr;
}

/* A wrong command line: the message and where to look, status 1. */
int usage_error(const invocation &inv, const std::string &message)
{
	// Goes through fail(), so a --json read before the mistake makes the error a JSON document;
	// one further along the line has not been seen yet.
	return fail(inv, ST_USAGE, message + " (see ruk --help)");
}

// Ties an option's name to the OPT_ bit a command must have and to the bool it sets in invocation.
// An option with a value doesn't fit this and is read in main() itself.
struct option_row {
	const char *name;
	unsigned bit;  /* 0: every command takes it */
	bool invocation::*flag;
};

constexpr option_row OPTIONS[] = {
	{"--json", 0, &invocation::json},
	{"--yes", OPT_YES, &invocation::yes},
	{"--reset", OPT_RESET, &invocation::reset},
	{"--clear", OPT_CLEAR, &invocation::clear},
};

/* --timeout's value: whole seconds, 1 to 3600. */
bool timeout_value(const char *text, long *seconds)
{
	uint32_t v = 0;
	// The upper limit is passed to the parser and zero is turned away here. *seconds keeps its
	// value when the text is refused.
	if (!num_whole32(text, NUM_DEC, 3600, &v) || v < 1)
		return false;
	*seconds = static_cast<long>(v);
	return true;
}

}  // namespace

int main(int argc, char **argv)
{
	// Stays first, ahead of anything that opens a descriptor or writes output.
	if (ruk_keep_std_fds() < 0)
		return ST_FAILED;
	// Answered before the command line is parsed, so no command is needed.
	if (version_asked(argc, argv))
		return print_version("ruk", true) == 0 ? ST_OK : ST_FAILED;
	/* A reader that went away fails the write, with a message, instead of killing us. */
	signal(SIGPIPE, SIG_IGN);
	// Each sub-command starts with these sinks; package_talk replaces them for a while and its
	// destructor calls this again.
	route_library_messages();

	invocation inv;
	// With argc 0, argc - 1 would be -1 and become a huge size_t; the span is made empty instead.
	std::span<char *> args(argv + 1, static_cast<size_t>(argc > 0 ? argc - 1 : 0));
	const subcommand *cmd = nullptr;
	bool help = false, operands_only = false, timeout_given = false;
	for (size_t i = 0; i < args.size(); i++) {
		std::string_view a = args[i];
		// A lone "-" and an empty argument are operands; testing for empty first keeps a[0] valid.
		// The first operand is the command and the rest are its own, also after "--".
		if (operands_only || a.empty() || a[0] != '-' || a == "-") {
			if (!cmd) {
				cmd = find_command(a);
				if (!cmd)
					return usage_error(inv, "unknown command '" + std::string(a) + "'");
				inv.command = cmd->name;
			} else {
				inv.args.emplace_back(a);
			}
			continue;
		}
		if (a == "--") {
			operands_only = true;
			continue;
		}
		// Only noted, so the rest of the line is still checked: a wrong option after --help is an
		// error.
		if (a == "--help" || a == "-h") {
			help = true;
			continue;
		}
		// Matching the "=" too leaves a word such as "--timeouts" to be refused as unknown. In the
		// two-word form the next argument is the value whatever it looks like, and ++i keeps the
		// loop from reading it again.
		if (a == "--timeout" || a.starts_with("--timeout=")) {
			const char *value = nullptr;
			if (a == "--timeout") {
				if (i + 1 >= args.size())
					return usage_error(inv, "--timeout needs a number of seconds");
				value = args[++i];
			} else {
				value = args[i] + strlen("--timeout=");
			}
			if (!timeout_value(value, &inv.timeout_s))
				return usage_error(inv, "--timeout takes whole seconds from 1 to 3600, not '" +
								std::string(value) + "'");
			// Unlike the options in the table, --timeout may stand before the command, so whether
			// the command takes it is checked after the loop: "ruk --timeout 30 reset /dev/tvruk0"
			// is accepted, "ruk --yes update" is not.
			timeout_given = true;
			continue;
		}
		const option_row *opt = nullptr;
		for (const option_row &o : OPTIONS)
			if (a == o.name)
				opt = &o;
		if (!opt)
			return usage_error(inv, "unknown option '" + std::string(a) + "'");
		// An option with a bit is judged by the command read so far, so it needs one before it.
		// With bit 0, as for --json, both tests are skipped and its place doesn't matter.
		if (opt->bit && cmd && !(cmd->options & opt->bit))
			return usage_error(inv, std::string("ruk ") + cmd->name + " takes no " + opt->name);
		if (opt->bit && !cmd)
			return usage_error(inv, std::string(opt->name) + " belongs after a command");
		inv.*(opt->flag) = true;
	}
	// Comes before the checks for a command and its operands, so "ruk plan --help" works without a
	// card or package.
	if (help)
		return emit_text(cmd ? command_usage(*cmd) : usage(), ST_OK);
	if (!cmd)
		return usage_error(inv, "no command given");
	if (timeout_given && !(cmd->options & OPT_TIMEOUT))
		return usage_error(inv, std::string("ruk ") + cmd->name + " takes no --timeout");
	int n = static_cast<int>(inv.args.size());
	// Sub-commands index inv.args without looking at its size and rely on this. "ruk plan
	// /dev/tvruk0" has one operand where two are needed and stops here.
	if (n < cmd->min_args || (cmd->max_args >= 0 && n > cmd->max_args))
		return usage_error(inv, std::string("ruk ") + cmd->name + " takes " + cmd->synopsis);
	// The sub-command's return value is the exit status of the process.
	return cmd->run(inv);
}
