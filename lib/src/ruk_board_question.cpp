/*
 * The operator's answer to "which board is this?", asked when the card
 * cannot tell. The package update and the VPD conversion ask it with their
 * own lists and refusal texts but under one rule: the answer is one line
 * holding a whole decimal number of the list, blanks around it allowed and
 * blank lines before it skipped. "3x", "3 4", "+3" or a NUL inside the line
 * name no board (reading the number's first digits would pick one the
 * operator did not type), nor does a number past the list (4294967299 is
 * not 3), nor the end of input: the caller then writes nothing.
 */
#include <ctype.h>
#include <stdio.h>
#include <string>
#include "ruk_numarg.h"
#include "ruk_board_question.h"
#include "ruk_log.h"

using namespace ruk_internal;

using ruk_internal::log_out;
using ruk_internal::ask_line;

/* Longer answers are no board number; the message shows this much of them. */
static constexpr size_t ANSWER_MAX = 80;

/*
 * The next line that is not blank, trimmed, into answer; false at the end
 * of input or on a read error. The question is shown before the first line
 * only. A line longer than ANSWER_MAX keeps its start and sets *too_long.
 */
static bool read_answer(const char *question, std::string *answer, bool *too_long)
{
	char line[4096];
	for (const char *shown_first = question;; shown_first = "") {
		long len = ask_line(shown_first, line, sizeof(line));
		if (len < 0)
			return false;
		size_t kept = static_cast<size_t>(len) < sizeof(line) ? static_cast<size_t>(len)
								       : sizeof(line) - 1;
		bool blank = kept == static_cast<size_t>(len);
		for (size_t i = 0; blank && i < kept; i++)
			blank = isspace(static_cast<unsigned char>(line[i])) != 0;
		if (blank)
			continue;
		*too_long = static_cast<size_t>(len) > ANSWER_MAX;
		answer->assign(line, kept < ANSWER_MAX ? kept : ANSWER_MAX);
		size_t first = 0, end = answer->size();
		while (first < end && isspace(static_cast<unsigned char>((*answer)[first])))
			first++;
		while (end > first && isspace(static_cast<unsigned char>((*answer)[end - 1])))
			end--;
		*answer = answer->substr(first, end - first);
		return true;
	}
}

/* The choice an answer names: 1 to nr, 0 for a number outside the list, -1 for no number. */
static long answer_choice(const std::string &answer, bool too_long, size_t nr)
{
	if (too_long)
		return -1;
	for (char ch : answer)
		if (!isdigit(static_cast<unsigned char>(ch)))
			return -1;  /* a sign, a letter, a blank or a NUL */
	uint64_t v = 0;
	if (!num_whole(answer.c_str(), NUM_DEC, UINT64_MAX, &v) || v > nr)
		return 0;  /* digits only, but past the list */
	return static_cast<long>(v);
}

/* The answer as the message shows it: bytes that do not print as octal escapes. */
static std::string shown(const std::string &answer)
{
	std::string text;
	for (char ch : answer) {
		unsigned char c = static_cast<unsigned char>(ch);
		if (isprint(c)) {
			text.push_back(ch);
		} else {
			char esc[5];
			snprintf(esc, sizeof(esc), "\\%03o", c);
			text += esc;
		}
	}
	return text;
}

int ruk_internal::ask_board(const board_question *q, int *major, int *minor)
{
	std::string question = "\nPlease select the RUK board from the above list: \n";
	for (size_t i = 0; i < q->nr_choices; i++)
		question += std::string(q->choices[i].text) + "\n";
	if (q->none_text)
		question += std::string(q->none_text) + "\n";
	question += "Board: \n";

	std::string answer;
	bool too_long = false;
	long choice = 0;
	if (read_answer(question.c_str(), &answer, &too_long)) {
		choice = answer_choice(answer, too_long, q->nr_choices);
		if (choice < 0) {
			log_out("Not a board number: %s%s\n", shown(answer).c_str(),
				too_long ? "..." : "");
			return -1;
		}
	}
	if (choice < 1) {
		if (q->refusal)
			log_out("%s\n", q->refusal);
		return -1;
	}
	*major = q->choices[choice - 1].major;
	*minor = q->choices[choice - 1].minor;
	return 0;
}
