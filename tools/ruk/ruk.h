/*
 * ruk, the operator's command: sub-commands in a table (ruk.cpp), each in
 * a file of its own, sharing what is here: the exit statuses, the command
 * line as parsed, how a card is named, and the two output forms (text for
 * people, one JSON document for scripts).
 */
#ifndef RUK_RUK_H
#define RUK_RUK_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

using nlohmann::ordered_json;

/*
 * Exit statuses of every sub-command but health (whose status is a bit
 * mask, health.cpp). Each has a stable code that JSON errors carry.
 */
enum exit_status : int {
	ST_OK = 0,
	ST_USAGE = 1,          /* the command line is wrong */
	ST_NO_CARD = 2,        /* no card by that name, or not a card */
	ST_BUSY = 3,           /* another program keeps the card */
	ST_NOT_ANSWERING = 4,  /* the card's firmware does not answer */
	ST_REFUSED = 5,        /* refused: a bad package, another board, not confirmed */
	ST_INCOMPLETE = 6,     /* failed part way: run it again */
	ST_FAILED = 7,         /* a request or the output failed */
};
/* "usage", "no_card", ...: the code of a status. */
const char *status_code(int status);

/* Options; each sub-command takes the ones its row names. */
enum : unsigned {
	OPT_YES = 1u << 0,      /* --yes: go on without asking */
	OPT_RESET = 1u << 1,    /* --reset: reset the firmware after an update */
	OPT_CLEAR = 1u << 2,    /* --clear: consume the events shown */
	OPT_TIMEOUT = 1u << 3,  /* --timeout SECONDS */
};

struct invocation {
	std::string_view command;
	bool json = false;   /* --json: one JSON document on standard output */
	bool yes = false;
	bool reset = false;
	bool clear = false;
	long timeout_s = 120;  /* how long reset waits for the card to answer */
	std::vector<std::string> args;  /* the operands: card names, a package */
};

struct subcommand {
	const char *name;
	const char *synopsis;  /* after "ruk NAME " */
	const char *summary;
	unsigned options;
	int min_args, max_args;  /* operands; max -1: any number */
	int (*run)(const invocation &);
};

/* The sub-commands (their files). */
int run_list(const invocation &);
int run_status(const invocation &);
int run_health(const invocation &);
int run_events(const invocation &);
int run_plan(const invocation &);
int run_update(const invocation &);
int run_reset(const invocation &);

/*
 * Output. Standard output carries only the command's text or its JSON
 * document; the library's messages go to standard error. Both end by
 * returning status, or unwritten (ST_FAILED; health's mask has a bit of
 * its own) after "ruk: writing the output: ..." on standard error when
 * standard output did not take all of it.
 */
int emit_text(const std::string &text, int status, int unwritten = ST_FAILED);
int emit_json(const ordered_json &doc, int status, int unwritten = ST_FAILED);
/*
 * A failure of the whole command: {"error": {"code", "message"}} as the
 * document in JSON, else "ruk: MESSAGE" on standard error. Returns status.
 */
int fail(const invocation &inv, int status, const std::string &message);
/* The same error as a JSON object, for a card's entry in a document. */
ordered_json error_json(int status, const std::string &message);

/*
 * Cards by name: a node (a path, "/dev/tvruk0") or a serial number; no
 * name is every card present. The nodes in *nodes; 0, or the status after
 * fail() (no card at all, a serial no card has, a serial two cards share).
 */
int pick_cards(const invocation &inv, const std::vector<std::string> &names,
	       std::vector<std::string> *nodes);

/* text with blanks after it up to width. */
std::string padded(std::string text, size_t width);
/*
 * Rows of columns as aligned text for people: each line after indent, the
 * columns two blanks apart, no blanks at the ends of lines.
 */
std::string text_table(const std::vector<std::vector<std::string>> &rows, std::string_view indent);

/* A time as JSON: {"rfc3339": "2026-12-18T09:00:00Z", "unixSeconds": N}. */
ordered_json time_json(int64_t unix_seconds);
/* For people: "2026-12-18 09:00:00 UTC", in the local time zone. */
std::string wall_time(int64_t unix_seconds);

/* The library's messages to standard error; its questions answered by ask. */
void route_library_messages();

/* ---- plan, update and reset (plan.cpp, update.cpp, reset.cpp) ---- */
/*
 * The firmware reset of `ruk reset` and `ruk update --reset`: the reset
 * request under the card's lock (another program's hold is busy, not a
 * silent firmware), then a wait of up to timeout_s seconds, polling every
 * 100 ms, until the firmware answers again, then a reading of what runs.
 * *part is the reset's document without its card ({"secondsToAnswer",
 * "versions", "resetPending"}), *text its lines for people. ST_OK, or
 * ST_BUSY, ST_NOT_ANSWERING or ST_FAILED with the reason in *why.
 */
int reset_and_wait(int fd, const std::string &node, long timeout_s, ordered_json *part,
		   std::string *text, std::string *why);
/* ---- end of plan, update and reset ---- */

#endif /* RUK_RUK_H */
