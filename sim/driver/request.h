/*
 * One request against a card folder, the way the driver would carry it
 * out: take the card lock, load the state, let the fault rules have their
 * say, run the handler, save what changed, log the request, release. The
 * interposer calls this for every ioctl and window mapping on a card
 * descriptor; tests call it directly with pointers into their own memory.
 */
#ifndef RUKSIM_REQUEST_H
#define RUKSIM_REQUEST_H

#include <functional>
#include <string>

#include "firmware/firmware.h"

struct request_call {
	std::string dir;       // absolute card folder
	unsigned long code = 0;
	unsigned long arg = 0;
	u32_t dev_index = 0;
	u32_t dev_count = 1;
};

// 0, or a negated errno (ENOTTY for an unknown code, EIO for a card whose
// state cannot be read).
int card_request(request_call &call);

// A window mapping: fault rules and log under the card lock, with `map`
// doing the mapping itself (0 or a negated errno).
int card_window_request(const std::string &dir, const window_row &w,
			const std::function<int()> &map);

#endif
