/*
 * The board question (ruk_board_question.cpp), asked when the card cannot
 * tell its revision: the list, then one answer through the ask sink. Selection
 * i + 1 is choices[i]. none_text is listed after the choices (nullptr: no
 * such line); refusal is printed when the answer picks no board (a number
 * outside the list, or no answer at all; nullptr: nothing is printed). An
 * answer that is not a whole number gets "Not a board number: %s". 0 with
 * the revision stored, or -1 with nothing stored. Messages go to RUK_LOG_OUT.
 */
#ifndef RUK_BOARD_QUESTION_H
#define RUK_BOARD_QUESTION_H

#include <stddef.h>

namespace ruk_internal {

struct board_choice {
	const char *text;
	int major;
	int minor;
};
struct board_question {
	const board_choice *choices;
	size_t nr_choices;
	const char *none_text;
	const char *refusal;
};
int ask_board(const board_question *q, int *major, int *minor);

}  // namespace ruk_internal

#endif /* RUK_BOARD_QUESTION_H */
