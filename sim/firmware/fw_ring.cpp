/*
 * Writing and reading the event ring in nvsram.bin (see fw_ring.h). The
 * entry is written before the pointers move, as the firmware must do for a
 * host that may read the ring through the NVSRAM window at any moment: a
 * reader that sees the new write pointer also sees the entry behind it.
 */
#include "firmware/fw_ring.h"

#include <cstring>

#include "base/file_util.h"

namespace {

u64_t entry_offset(const event_log_t &e, u32_t index)
{
	return u64_t{e.e_nvsram_offset} + u64_t{index} * sizeof(ruk_event_t);
}

}  // namespace

u32_t ring_unread(const event_log_t &e)
{
	if (e.e_max_events == 0)
		return 0;
	int32_t n = static_cast<int32_t>(e.e_wr_ptr - e.e_rd_ptr);
	if (n < 0)
		n += static_cast<int32_t>(e.e_max_events);
	return static_cast<u32_t>(n);
}

bool ring_usable(const event_log_t &e)
{
	return e.e_max_events > 0 && e.e_rd_ptr < e.e_max_events && e.e_wr_ptr < e.e_max_events &&
	       entry_offset(e, e.e_max_events) <= card_nvsram_size;
}

bool ring_append(const std::string &dir, card_state &card, const ruk_event_t &ev)
{
	event_log_t &e = card.rec.events;
	if (!ring_usable(e))
		return false;
	u32_t next = e.e_wr_ptr + 1 == e.e_max_events ? 0 : e.e_wr_ptr + 1;
	if (!write_file_at(card_path(dir, card_nvsram_file), &ev, sizeof ev,
			   static_cast<off_t>(entry_offset(e, next))))
		return false;
	if (next == e.e_rd_ptr)  // full: the oldest unread entry gives way
		e.e_rd_ptr = e.e_rd_ptr + 1 == e.e_max_events ? 0 : e.e_rd_ptr + 1;
	e.e_wr_ptr = next;
	card.rec.info.r_events_unread = ring_unread(e);
	return true;
}

bool ring_list(const std::string &dir, const card_state &card, bool all,
	       std::vector<ring_entry> &out)
{
	const event_log_t &e = card.rec.events;
	out.clear();
	if (!ring_usable(e))
		return false;
	std::string nvsram;
	if (!read_whole_file(card_path(dir, card_nvsram_file), nvsram) ||
	    nvsram.size() < entry_offset(e, e.e_max_events))
		return false;
	auto entry = [&](u32_t i) {
		ring_entry r{i, {}};
		std::memcpy(&r.ev, nvsram.data() + entry_offset(e, i), sizeof r.ev);
		return r;
	};
	if (all) {
		const ruk_event_t zero{};
		for (u32_t i = 0; i < e.e_max_events; i++) {
			ring_entry r = entry(i);
			if (std::memcmp(&r.ev, &zero, sizeof zero) != 0)
				out.push_back(r);
		}
		return true;
	}
	u32_t i = e.e_rd_ptr;
	for (u32_t n = ring_unread(e); n > 0; n--) {
		i = i + 1 == e.e_max_events ? 0 : i + 1;
		out.push_back(entry(i));
	}
	return true;
}
