/*
 * The event ring as the card's firmware keeps it: entries of ruk_event_t in
 * nvsram.bin at e_nvsram_offset + 12 x index, the write pointer on the
 * newest entry, the read pointer on the last one the host consumed. The
 * firmware never lets the write pointer catch up with the read pointer:
 * in a full ring (e_max_events - 1 unread entries) a new event pushes the
 * read pointer on by one, dropping the oldest unread entry, because the
 * newest events tell the most about the card's present trouble. A ring
 * whose descriptor cannot be trusted (a pointer at or beyond
 * e_max_events, or entries beyond the NVSRAM) takes no events.
 */
#ifndef RUKSIM_FW_RING_H
#define RUKSIM_FW_RING_H

#include <string>
#include <vector>

#include "card/card_state.h"

// Unread entries, counted as the host library counts them: wr - rd as a
// signed 32-bit number, plus e_max_events when negative.
u32_t ring_unread(const event_log_t &e);
// True when both pointers lie below e_max_events and every entry fits in
// the NVSRAM.
bool ring_usable(const event_log_t &e);

// Appends one event to the ring of the card in DIR and moves the
// pointers in card (info.r_events_unread follows). False when the ring is
// not usable or nvsram.bin cannot be written; the state is then unchanged.
bool ring_append(const std::string &dir, card_state &card, const ruk_event_t &ev);

struct ring_entry {
	u32_t index;
	ruk_event_t ev;
};

// The unread entries, oldest first (all entries that are not all zero
// with `all`). False when the ring is not usable or cannot be read.
bool ring_list(const std::string &dir, const card_state &card, bool all,
	       std::vector<ring_entry> &out);

#endif
