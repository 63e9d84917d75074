/*
 * The `ruksim` command line: one row per command in ruksim.cpp, handlers
 * grouped by subject in cli_*.cpp. A handler gets the arguments after the
 * command word and returns the exit status. Bad input is reported as one
 * line "ruksim: <what is wrong>" on standard error with status 2, before
 * anything on the card has changed.
 */
#ifndef RUKSIM_CLI_H
#define RUKSIM_CLI_H

#include <span>
#include <string>

#include "card/card_state.h"

using cli_args = std::span<char *const>;

// Exit status for bad input; 127 when `run` cannot start the program.
inline constexpr int cli_bad_input = 2;
inline constexpr int cli_no_program = 127;
// `hold DIR wait` saw no request caught in time.
inline constexpr int cli_hold_timeout = 3;
// Another program kept the card lock past the lock's bounded wait.
inline constexpr int cli_card_held = 4;

// Writes "ruksim: MSG" and returns cli_bad_input.
int cli_fail(const std::string &msg);
// True when DIR holds a card; otherwise reports it.
bool cli_is_card(const std::string &dir);
// Reports a card lock that could not be taken (the folder is read only).
int cli_lock_failed(const std::string &dir);
// Reports a card lock another program kept past the wait, naming it, and
// returns cli_card_held.
int cli_lock_busy(const card_lock &lock);
// Writes TEXT to standard output; false when that fails.
bool cli_print(const std::string &text);

// A card as a command holds it: the card lock (exclusive for a command that
// changes the card; a reader goes on without the shared lock, which a
// read-only folder may refuse, but not past a holder that keeps it) and,
// when asked for, the state. When either
// is not to be had, the message is out and `status` is the exit status.
struct cli_card {
	card_lock lock;
	card_state card;
	int status = 0;
	cli_card(const std::string &dir, bool exclusive, bool load = true);
	bool failed() const { return status != 0; }
};
// Reads the state of DIR under the shared lock, for a command that only
// shows it: 0, or the exit status once the message is out.
int cli_load(const std::string &dir, card_state &card);

int cmd_help(cli_args args);
int cmd_create(cli_args args);
int cmd_show(cli_args args);
int cmd_set(cli_args args);
int cmd_run(cli_args args);
// The standard descriptors ruksim found closed and filled with placeholders
// (a mask, bit n for descriptor n): `run` closes them again, so that the
// program starts with the descriptors ruksim was given.
extern int cli_std_placeholders;
int cmd_fail(cli_args args);
int cmd_hold(cli_args args);
int cmd_faults(cli_args args);
int cmd_log(cli_args args);
int cmd_flash(cli_args args);
// The flash chip's part of `ruksim help`.
std::string flash_help();
int cmd_event(cli_args args);
int cmd_board(cli_args args);
// The emulated firmware's part of `ruksim help`: its clock, resets, health
// check, events, board data and the versions it reports.
std::string firmware_help();

#endif
