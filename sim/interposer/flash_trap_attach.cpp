/*
 * The flash window trap (see flash_trap.h): windows registered by address
 * and the card's chip attached behind them. The trap's pieces:
 * flash_trap_tables.h (the tables), flash_trap_access.h (the signal
 * handlers, and a window access as a bus cycle or status read) and
 * flash_trap_prot.h (the windows' protection).
 *
 * A window maps the card's window bytes (flash_bus.h), which every process
 * shares; the chip's command state is the card's too, in the same file.
 * The chip works on a shared read/write mapping of flash.bin, so what it
 * programs is in the file at once and survives the process being killed.
 */
#include "interposer/flash_trap.h"

#if !defined(__x86_64__)
#error "the flash window trap decodes x86-64 instructions"
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/mono_clock.h"
#include "chip/flash_record.h"
#include "interposer/flash_trap_attach.h"
#include "interposer/flash_trap_access.h"
#include "interposer/flash_trap_tables.h"
#include "interposer/real_calls.h"

using namespace flash_trap;

namespace {

// Folds a process's counts into the card's state under the card lock. A
// process that only read the flash counted nothing, and the state file is
// left as it is.
void save_record(const std::string &dir, const sim_flash &base, const sim_flash &mine)
{
	if (mine == base)
		return;
	card_lock lock(dir, true);
	if (!lock.held()) {
		if (lock.busy() && lock.waited_out())
			std::fprintf(stderr, "ruksim: %s: the flash chip's counts are not saved\n",
				     lock.busy_text().c_str());
		return;
	}
	card_state card;
	std::string err;
	if (!card_load(dir, card, err))
		return;
	flash_record_merge(card.rec.flash, base, mine);
	card_save(dir, card, err);
}

// Saves every attached chip's counts; the chips stay attached.
void flush_all()
{
	trap_tables &t = tables();
	for (chip_slot &c : t.chips) {
		std::string dir;
		sim_flash base, mine;
		{
			spin_guard g;
			if (!c.used)
				continue;
			dir = c.dir;
			base = c.base;
			mine = c.rec;
			c.base = c.rec;
		}
		save_record(dir, base, mine);
	}
}

}  // namespace

[[noreturn]] void flash_trap::power_cut_now()
{
	flush_all();
	::kill(::getpid(), SIGKILL);
	for (;;)
		::pause();
}

namespace {

void flush_at_exit()
{
	flush_all();
}

// Points the chip of slot C at the slot's record and mappings.
void wire(chip_slot &c)
{
	auto *b = reinterpret_cast<bus_state *>(c.bus);
	c.chip = flash_chip{};
	c.chip.array = c.alias;
	c.chip.size = static_cast<u32_t>(c.alias_len);
	c.chip.rec = &c.rec;
	c.chip.regs = &b->chip;
	c.chip.window = c.bus + bus_window_off;
	c.chip.window_sector = &b->sector;
	c.chip.now_ns = monotonic_ns;
}

void unmap_slot(chip_slot &c)
{
	if (c.alias)
		real_munmap(c.alias, c.alias_len);
	if (c.bus)
		real_munmap(c.bus, bus_file_size);
	if (c.bus_fd >= 0)
		real_close(c.bus_fd);  // drops this process's hold on the chip
	c.alias = c.bus = nullptr;
	c.bus_fd = -1;
}

// Loads the card's flash record, maps flash.bin and the bus file for a new
// chip, and joins the chip's users. Nobody else using the chip means that
// everyone before let go of it, closing or dying: whatever they left
// running completes first, as on a card whose host went away.
bool attach(chip_slot &c, const std::string &dir)
{
	card_state card;
	std::string err;
	{
		card_lock lock(dir, false);
		if (lock.busy() && lock.waited_out())
			std::fprintf(stderr, "ruksim: %s: MMAP_FLASH fails with ETIME\n",
				     lock.busy_text().c_str());
		if (!lock.held() || !card_load(dir, card, err)) {
			errno = lock.busy() ? ETIME : EIO;
			return false;
		}
	}
	c.dir = dir;
	c.rec = c.base = card.rec.flash;
	auto fail = [&c]() {
		int saved = errno;
		unmap_slot(c);
		errno = saved;
		return false;
	};
	c.bus_fd = bus_open(dir);
	if (c.bus_fd < 0)
		return false;
	void *b = real_mmap(nullptr, bus_file_size, PROT_READ | PROT_WRITE, MAP_SHARED, c.bus_fd, 0);
	if (b == MAP_FAILED)
		return fail();
	c.bus = static_cast<u8_t *>(b);
	int fd = real_open(card_path(dir, card_flash_file).c_str(), O_RDWR | O_CLOEXEC, 0);
	if (fd < 0)
		return fail();
	struct stat st;
	if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(card_flash_sector) ||
	    st.st_size > 0xFFFFFFFFll) {
		real_close(fd);
		errno = EIO;
		return fail();
	}
	c.alias_len = static_cast<size_t>(st.st_size);
	void *p = real_mmap(nullptr, c.alias_len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
	int saved = errno;
	real_close(fd);
	if (p == MAP_FAILED) {
		errno = saved;
		return fail();
	}
	c.alias = static_cast<u8_t *>(p);
	wire(c);
	if (bus_lock(c.bus_fd, bus_users_byte, true, false)) {
		{
			bus_guard bus(c.bus_fd);
			chip_settle(c.chip);
		}
		if (!bus_lock(c.bus_fd, bus_users_byte, false, false))  // down to shared
			return fail();
	} else if (errno != EAGAIN || !bus_lock(c.bus_fd, bus_users_byte, false, true)) {
		return fail();
	}
	return true;
}

}  // namespace

bool flash_window_mapped(const std::string &dir, void *addr, size_t len)
{
	trap_tables &t = tables();
	// Re-installed at every mapping, in case the program put its own
	// handler in place since; that one is then chained to.
	install(SIGSEGV, on_segv, t.prev_segv);
	t.power_cut = power_cut_now;
	chip_slot fresh;
	bool have_chip;
	{
		spin_guard g;
		have_chip = find_chip(t, dir) >= 0;
	}
	if (!have_chip && !attach(fresh, dir))
		return false;
	bool registered = false;
	{
		spin_guard g;
		int ci = find_chip(t, dir);
		if (ci < 0) {
			for (int i = 0; i < max_chips && ci < 0; i++)
				if (!t.chips[i].used)
					ci = i;
			if (ci >= 0) {
				chip_slot &c = t.chips[ci];
				c = std::move(fresh);
				c.used = true;
				wire(c);
				fresh.alias = fresh.bus = nullptr;
				fresh.bus_fd = -1;
			}
		}
		for (int i = 0; ci >= 0 && i < max_windows && !registered; i++) {
			window_slot &w = t.windows[i];
			if (w.used)
				continue;
			w = window_slot{true, reinterpret_cast<uintptr_t>(addr), len, ci};
			t.chips[ci].windows++;
			live_windows.fetch_add(1, std::memory_order_release);
			if (t.chips[ci].none)
				::mprotect(addr, len, PROT_NONE);
			registered = true;
		}
	}
	unmap_slot(fresh);  // attached meanwhile, or no room
	if (!registered) {
		errno = ENOMEM;
		return false;
	}
	if (!t.exit_flush) {
		t.exit_flush = true;
		std::atexit(flush_at_exit);
	}
	return true;
}

void flash_range_released(void *addr, size_t len)
{
	if (live_windows.load(std::memory_order_acquire) == 0)
		return;
	struct detached {
		std::string dir;
		sim_flash base, mine;
		chip_slot maps;
	};
	detached gone[max_chips];
	int n = 0;
	uintptr_t lo = reinterpret_cast<uintptr_t>(addr), hi = lo + len;
	trap_tables &t = tables();
	{
		spin_guard g;
		for (window_slot &w : t.windows) {
			if (!w.used || w.addr >= hi || w.addr + w.len <= lo)
				continue;
			w.used = false;
			live_windows.fetch_sub(1, std::memory_order_release);
			chip_slot &c = t.chips[w.chip];
			if (--c.windows > 0)
				continue;
			// The last user lets go of the chip: whatever runs completes.
			if (bus_lock(c.bus_fd, bus_users_byte, true, false)) {
				bus_guard bus(c.bus_fd);
				chip_settle(c.chip);
			}
			detached &d = gone[n++];
			d.dir = std::move(c.dir);
			d.base = c.base;
			d.mine = c.rec;
			d.maps.bus_fd = c.bus_fd;
			d.maps.bus = c.bus;
			d.maps.alias = c.alias;
			d.maps.alias_len = c.alias_len;
			c = chip_slot{};
		}
	}
	for (int i = 0; i < n; i++) {
		unmap_slot(gone[i].maps);
		save_record(gone[i].dir, gone[i].base, gone[i].mine);
	}
}
