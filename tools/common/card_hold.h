/*
 * A command's hold on the card's lock, shared by the programs (rukctl,
 * rukdiag, ruknvrst) for the commands that must be alone on the card across
 * several library calls and their output: board data, consuming logs and
 * calibration stores. Single operations that must be alone (resets, raw
 * updates) take the lock inside the library; a command holds it first as
 * well so that a card another program keeps (busy) is told apart from the
 * request's own failure, which the driver may also give as ETIME (a
 * firmware that does not answer in time) and which these commands report
 * with its system text. The library's own holds inside this one then
 * nest. When another program keeps the card past the library's wait, the
 * busy text is written on standard error and the command gives up. Header-only, like cmd_dispatch.h.
 */
#ifndef CARD_HOLD_H
#define CARD_HOLD_H

#include "common/req_failure.h"
#include "ruklib.h"

/* A lock failure other than a busy card is the failed call, with its system text. */
inline constexpr failure_words LOCK_FAILURE = {nullptr, "flock", false, true};

struct card_hold {
	int fd;
	bool held;
	bool locked;

	/* With wanted false nothing is locked and the hold counts as had. */
	explicit card_hold(int devfd, bool wanted = true)
		: fd(devfd), held(!wanted || ruk_lock_card(devfd) == 0), locked(wanted && held)
	{
		if (!held)
			report_failure(errno_failure(), LOCK_FAILURE);
	}
	card_hold(const card_hold &) = delete;
	card_hold &operator=(const card_hold &) = delete;
	~card_hold()
	{
		if (locked)
			ruk_unlock_card(fd);
	}
};

#endif /* CARD_HOLD_H */
