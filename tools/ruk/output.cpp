/*
 * The two output forms and the errors. Whatever the form, standard output
 * is written once, whole, and checked: a script must not take a cut
 * document or text for the card's state.
 */
#include <errno.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "ruk.h"
#include "write_all.h"

namespace {

// Indexed by the exit_status value, so the order here must follow that enum: entry 3 is "busy"
// because ST_BUSY is 3.
constexpr const char *STATUS_CODES[] = {"ok",       "usage",      "no_card", "busy",
					"not_answering", "refused", "incomplete", "failed"};
// Catches a status added without its code (8 entries against ST_FAILED + 1 = 8), but not two codes
// in the wrong order.
static_assert(sizeof(STATUS_CODES) / sizeof(STATUS_CODES[0]) == ST_FAILED + 1,
	      "one code per status");

int written(const std::string &text, int status, int unwritten)
{
	if (write_all(STDOUT_FILENO, text))
		return status;
	// errno goes into the message before the second write, which could change it.
	std::string msg = std::string("ruk: writing the output: ") + strerror(errno) + "\n";
	write_all(STDERR_FILENO, msg);
	return unwritten;
}

}  // namespace

const char *status_code(int status)
{
	// A status outside 0 to 7 must not index the table; it reads as "failed".
	return status >= 0 && status <= ST_FAILED ? STATUS_CODES[status] : "failed";
}

int emit_text(const std::string &text, int status, int unwritten)
{
	return written(text, status, unwritten);
}

int emit_json(const ordered_json &doc, int status, int unwritten)
{
	/* Card texts were made UTF-8 when read; replace is a second guard. */
	auto replace = ordered_json::error_handler_t::replace;
	return written(doc.dump(2, ' ', false, replace) + "\n", status, unwritten);
}

ordered_json error_json(int status, const std::string &message)
{
	return {{"code", status_code(status)}, {"message", message}};
}

int fail(const invocation &inv, int status, const std::string &message)
{
	// In JSON the error is the document on standard output, so a failed write turns the status
	// into ST_FAILED. The text form returns status whatever becomes of its write to standard
	// error.
	if (inv.json)
		return emit_json({{"error", error_json(status, message)}}, status);
	write_all(STDERR_FILENO, "ruk: " + message + "\n");
	return status;
}

std::string padded(std::string text, size_t width)
{
	// Width counts bytes, not characters. A longer text comes back whole, never cut.
	if (text.size() < width)
		text.append(width - text.size(), ' ');
	return text;
}

std::string text_table(const std::vector<std::vector<std::string>> &rows, std::string_view indent)
{
	std::vector<size_t> width;
	// The first pass finds each column's widest cell. Rows may differ in length: the widths grow
	// as a longer row turns up.
	for (const auto &row : rows)
		for (size_t i = 0; i < row.size(); i++) {
			if (width.size() <= i)
				width.push_back(0);
			width[i] = std::max(width[i], row[i].size());
		}
	std::string text;
	for (const auto &row : rows) {
		std::string line(indent);
		// Every cell but the row's last is filled to its width plus two: "NODE" above
		// "/dev/tvruk0" (11 bytes) becomes 13 bytes wide.
		for (size_t i = 0; i < row.size(); i++)
			line += i + 1 < row.size() ? padded(row[i], width[i] + 2) : row[i];
		// An empty last cell leaves the padding of the one before it, and an empty row leaves the
		// indent; both go here.
		while (!line.empty() && line.back() == ' ')
			line.pop_back();
		text += line + "\n";
	}
	return text;
}

ordered_json time_json(int64_t unix_seconds)
{
	char text[32] = "";
	time_t t = static_cast<time_t>(unix_seconds);
	struct tm tm;
	// gmtime_r fails for a year that struct tm can't hold; "rfc3339" is then empty and
	// "unixSeconds" still carries the value.
	if (gmtime_r(&t, &tm))
		strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &tm);
	return {{"rfc3339", text}, {"unixSeconds", unix_seconds}};
}

std::string wall_time(int64_t unix_seconds)
{
	char text[64] = "";
	time_t t = static_cast<time_t>(unix_seconds);
	struct tm tm;
	// A time that can't be broken down gives an empty string.
	if (localtime_r(&t, &tm))
		strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S %Z", &tm);
	return text;
}
