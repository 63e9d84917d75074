/*
 * A command's hold on the card's lock, shared by the programs (rukctl,
 * rukdiag, ruknvrst) for the commands that must be alone on the card for
 * their whole run: board data, consuming logs, raw updates, resets and
 * calibration stores. The library's own holds inside them then nest. When
 * another program keeps the card past the library's wait, the busy text is
 * written on standard error and the command gives up. Header-only, like
 * cmd_dispatch.h.
 */
#ifndef CARD_HOLD_H
#define CARD_HOLD_H

#include <errno.h>
#include <stdio.h>
#include "ruklib.h"

struct card_hold {
	int fd;
	bool held;
	bool locked;

	/* With wanted false nothing is locked and the hold counts as had. */
	explicit card_hold(int devfd, bool wanted = true)
		: fd(devfd), held(!wanted || ruk_lock_card(devfd) == 0), locked(wanted && held)
	{
		if (held)
			return;
		/* Any failure but a busy card is a failed call, with its system text. */
		if (errno == ETIME)
			fprintf(stderr, "Device is busy. Please try later\n");
		else
			perror("flock");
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
