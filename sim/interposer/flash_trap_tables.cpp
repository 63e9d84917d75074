/*
 * The trap's tables and the helpers its pieces share (see
 * flash_trap_tables.h).
 */
#include "interposer/flash_trap_tables.h"

#include <cstdlib>
#include <unistd.h>

#include "interposer/real_calls.h"

namespace flash_trap {

// Finds the chip and window behind an address and orders access to them. A spin lock guards the
// tables among this process's threads, and a lock on the bus file orders cycles between processes.
// Where both are held, the spin lock is taken first. The lookups take no lock themselves, so
// callers hold the spin guard.
trap_tables &tables()
{
	static trap_tables *t = new trap_tables;
	return *t;
}

std::atomic<int> live_windows{0};

namespace {

std::atomic_flag table_lock = ATOMIC_FLAG_INIT;

const bus_state &head(const chip_slot &c)
{
	return *reinterpret_cast<const bus_state *>(c.bus);
}

}  // namespace

// Not recursive: a thread that takes it twice spins forever.
spin_guard::spin_guard()
{
	while (table_lock.test_and_set(std::memory_order_acquire)) {
	}
}

spin_guard::~spin_guard()
{
	table_lock.clear(std::memory_order_release);
}

bus_guard::bus_guard(int f) : fd(f)
{
	if (!bus_lock(fd, bus_lock_byte, true, true))
		die("cannot lock the card's flash bus", 0);
}

bus_guard::~bus_guard()
{
	bus_unlock(fd, bus_lock_byte);
}

int real_munmap(void *addr, size_t len)
{
	using F = int (*)(void *, size_t);
	F next = REAL(F, munmap);
	return next ? next(addr, len) : -1;
}

size_t page_size()
{
	static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
	return size;
}

insn_regs regs_of(const ucontext_t *uc)
{
	insn_regs r{};
	// The two numberings differ: r[1] is RCX, r[4] RSP.
	for (int i = 0; i < 16; i++)
		r.r[i] = static_cast<u64_t>(uc->uc_mcontext.gregs[greg_of[i]]);
	r.rip = static_cast<u64_t>(uc->uc_mcontext.gregs[REG_RIP]);
	return r;
}

[[noreturn]] void die(const char *what, uintptr_t where)
{
	// A stack buffer, as a handler may have interrupted malloc; longer text is cut.
	char buf[160];
	size_t n = 0;
	auto put = [&](const char *s) {
		while (*s && n < sizeof buf - 1)
			buf[n++] = *s++;
	};
	put("ruksim: flash window: ");
	put(what);
	put(" (at 0x");
	char hex[17];
	// Filled from the last digit back, so 0x1f prints as 000000000000001f.
	for (int i = 15; i >= 0; i--, where >>= 4)
		hex[i] = "0123456789abcdef"[where & 0xF];
	hex[16] = '\0';
	put(hex);
	put(")\n");
	ssize_t ignored = ::write(STDERR_FILENO, buf, n);
	(void)ignored;
	std::abort();
}

// The sector is read from the shared bus file at each call: sector 0x20000 and window byte 0x10
// give 0x20010.
u32_t flash_addr(const chip_slot &c, const window_slot &w, uintptr_t a)
{
	return head(c).sector + static_cast<u32_t>(a - w.addr);
}

int find_window(const trap_tables &t, uintptr_t a)
{
	for (int i = 0; i < max_windows; i++) {
		const window_slot &w = t.windows[i];
		// Subtracting avoids overflow in addr + len.
		if (w.used && a >= w.addr && a - w.addr < w.len)
			return i;
	}
	return -1;
}

// Compares the text of DIR, so two spellings of one path count as two chips.
int find_chip(const trap_tables &t, const std::string &dir)
{
	for (int i = 0; i < max_chips; i++)
		if (t.chips[i].used && t.chips[i].dir == dir)
			return i;
	return -1;
}

}  // namespace flash_trap
