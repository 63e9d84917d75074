/*
 * The event ring in the card's NVSRAM. The firmware writes entries and moves
 * the write pointer; the host reads entries through the NVSRAM window and
 * moves the read pointer through the driver. Unread entries are rd + 1 up
 * to and including wr, wrapping at max; equal pointers mean an empty ring,
 * so at most max - 1 entries are unread.
 *
 * The pointers are read once per call and entries are consumed by count,
 * never by jumping to the write pointer: the firmware appends while the
 * host reads, and whatever it added after the pointers were taken stays
 * unread for the next call. Moving the read pointer holds the card's lock,
 * as does a caller that shows the events it then consumes.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"
#include "ruk_guards.h"
#include "ruk_window.h"
#include "ruk_errno.h"
#include "ruk_log.h"

using namespace ruk_internal;

static int read_ring(int fd, event_log_t *ring)
{
	memset(ring, 0, sizeof(*ring));
	int ret = ruk_internal::ruk_ioctl(fd, RUK_IOC_GET_EVENT_LOG, ring);
	return ret < 0 ? ret : 0;
}

/* Wrapped distance from rd to wr; pointers below max give 0 to max - 1. */
static u32_t unread_count(const event_log_t &ring)
{
	int32_t n = static_cast<int32_t>(ring.e_wr_ptr - ring.e_rd_ptr);
	if (n < 0)
		n += static_cast<int32_t>(ring.e_max_events);
	return static_cast<u32_t>(n);
}

/* Pointers past the ring: the message, then the caller's failure is EBADMSG. */
static bool pointers_valid(const event_log_t &ring)
{
	if (ring.e_rd_ptr < ring.e_max_events && ring.e_wr_ptr < ring.e_max_events)
		return true;
	log_err("Event Log Pointers out of range! rd: 0x%08X, wr: 0x%08X, max: 0x%08X\n",
		ring.e_rd_ptr, ring.e_wr_ptr, ring.e_max_events - 1);
	return false;
}

int ruk_get_nr_events(int fd, uint32_t *nr_events)
{
	*nr_events = 0;
	event_log_t ring;
	int ret = read_ring(fd, &ring);
	if (ret != 0)
		return ret;
	*nr_events = unread_count(ring);
	return 0;
}

/* Byte offset of ring entry index in the NVSRAM window, in 64 bits so it cannot wrap. */
static u64_t entry_offset(const event_log_t &ring, u32_t index)
{
	return ring.e_nvsram_offset + u64_t{index} * sizeof(ruk_event_t);
}

int ruk_get_events(int fd, ruk_event_t *events, uint32_t max_events, uint32_t *nr_events)
{
	if (events == nullptr || max_events == 0)
		return fail_with(EINVAL);
	*nr_events = 0;
	event_log_t ring;
	int ret = read_ring(fd, &ring);
	if (ret != 0)
		return ret;
	if (!pointers_valid(ring))
		return fail_with(EBADMSG);
	u32_t n = unread_count(ring);
	if (n == 0)
		return 0;

	/*
	 * The driver places the whole ring inside the window; a descriptor
	 * that does not is refused before anything is copied (ERANGE tells the
	 * caller it was not a failed request).
	 */
	if (entry_offset(ring, ring.e_max_events) > RUK_NVSRAM_WIN_LEN)
		return fail_with(ERANGE);
	window_guard win(fd, RUK_NVSRAM_WIN_OFF, RUK_NVSRAM_WIN_LEN);
	if (!win.ok())
		return win.result;

	u32_t first = ring.e_rd_ptr + 1 < ring.e_max_events ? ring.e_rd_ptr + 1 : 0;
	if (n > max_events)
		n = max_events;  /* the oldest max_events; the rest stay unread */
	*nr_events = n;

	auto dst = reinterpret_cast<u8_t *>(events);
	if (first + n > ring.e_max_events) {
		u32_t run = ring.e_max_events - first;
		ruk_window_copy(dst, win.addr, win.length, entry_offset(ring, first),
				u64_t{run} * sizeof(ruk_event_t));
		dst += run * sizeof(ruk_event_t);
		n -= run;
		first = 0;
	}
	ruk_window_copy(dst, win.addr, win.length, entry_offset(ring, first),
			u64_t{n} * sizeof(ruk_event_t));
	return 0;
}

int ruk_clear_events(int fd, uint32_t nr_events)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return fail_errno();
	event_log_t ring;
	int ret = read_ring(fd, &ring);
	if (ret != 0)
		return ret;
	if (!pointers_valid(ring))
		return fail_with(EBADMSG);
	if (unread_count(ring) < nr_events)
		return 0;  /* more than is unread: leave the ring alone */
	u64_t new_rd = u64_t{ring.e_rd_ptr} + nr_events;
	if (new_rd >= ring.e_max_events)
		new_rd -= ring.e_max_events;
	return ruk_internal::ruk_ioctl_val(fd, RUK_IOC_SET_EVENT_RD_PTR, static_cast<unsigned long>(new_rd));
}
