/*
 * The protection of the flash windows (see flash_trap_prot.h).
 */
#include "interposer/flash_trap_prot.h"

#include <sys/mman.h>

#include "interposer/real_calls.h"

namespace flash_trap {

namespace {

void drop(uintptr_t from, uintptr_t to)
{
	if (from < to)
		::madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
}

// Changing the protection of a page the program has touched costs more than
// the fault itself on a virtual machine (a page table entry per page), and
// untouched pages have no entry to change. So before a window turns
// PROT_NONE its pages leave the page tables, but for KEEP, the page just
// written, which the program polls next. The data stays in flash.bin's page
// cache; a dropped page comes back by a minor fault at its next read.
void drop_pages(const window_slot &w, uintptr_t keep)
{
	uintptr_t end = w.addr + w.len;
	if (keep < w.addr || keep >= end) {
		drop(w.addr, end);
		return;
	}
	drop(w.addr, keep);
	drop(keep + page_size(), end);
}

}  // namespace

int window_prot(const chip_slot &c)
{
	return c.none ? PROT_NONE : PROT_READ;
}

void sync_prot(trap_tables &t, int ci, uintptr_t keep)
{
	chip_slot &c = t.chips[ci];
	bool none = chip_busy(c.chip);
	if (none == c.none)
		return;
	c.none = none;
	for (const window_slot &w : t.windows) {
		if (!w.used || w.chip != ci)
			continue;
		if (none)
			drop_pages(w, keep & ~(page_size() - 1));
		::mprotect(reinterpret_cast<void *>(w.addr), w.len, window_prot(c));
	}
}

void remap_window(const chip_slot &c, const window_slot &w)
{
	if (real_mmap(reinterpret_cast<void *>(w.addr), w.len, window_prot(c),
		      MAP_SHARED | MAP_FIXED, c.bus_fd, bus_window_off) == MAP_FAILED)
		die("cannot map the window back onto the window bytes", w.addr);
}

}  // namespace flash_trap
