/*
 * A card's unread events as ruk shows them: oldest first, each with its
 * severity, its number and the library's words for it, and its time on
 * the host's clock. Nothing here consumes; events.cpp clears by the count
 * it wrote out, under the card's lock.
 */
#ifndef RUK_CARD_EVENTS_H
#define RUK_CARD_EVENTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "ruklib.h"

enum class event_severity { info, warning, error };

struct card_event {
	int64_t unix_time;
	event_severity severity;
	uint32_t code;        /* the event's number */
	std::string message;  /* "Max Temperature Alert: 85 C" */
};

/* "info", "warning", "error". */
const char *severity_name(event_severity s);
/*
 * The card's severity byte (0 information, 1 warning, 2 and up error) or
 * the event's number, whichever says worse: the fault events (numbers 1
 * to 14, an ECC error to a temperature alert) are errors even when the
 * firmware logs them at 0, as it does.
 */
event_severity severity_of(const ruk_event_t &e);

/*
 * The unread events of the open card fd, whose uptime (read at host time
 * now) places the stamps kept as seconds since the card started
 * (ruk_stamp_unix_time); calendar stamps are taken as they are. 0, or the
 * library's negated errno.
 */
int read_card_events(int fd, uint32_t uptime, int64_t now, std::vector<card_event> *events);

#endif /* RUK_CARD_EVENTS_H */
