/*
 * Writing a whole text to a descriptor: the outputs of the card programs
 * are either all there or reported as failed, never cut short in silence.
 */
#ifndef RUK_CARD_REPORT_WRITE_ALL_H
#define RUK_CARD_REPORT_WRITE_ALL_H

#include <string_view>

/* All of text to fd; false with errno set when it could not be written. */
bool write_all(int fd, std::string_view text);

#endif /* RUK_CARD_REPORT_WRITE_ALL_H */
