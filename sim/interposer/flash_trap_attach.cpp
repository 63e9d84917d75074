/*
 * The flash window trap (see flash_trap.h). The handlers find the window
 * by the fault address in small fixed tables, decode the faulting
 * instruction (flash_insn.h) and carry out a byte store or load
 * themselves, so each bus cycle and each status read costs one fault. An
 * instruction the decoder does not know is single-stepped instead: the
 * page is replaced by a private copy (the flash contents for a store, the
 * status byte for a load), the trap flag set, and the SIGTRAP after the
 * step takes the byte written, puts the window back and feeds the cycle to
 * the chip. A store wider than a byte is refused with a message and abort.
 *
 * A window maps the card's window bytes (flash_bus.h), which every process
 * shares; the chip's command state is the card's too, in the same file, and
 * each cycle or status read runs under the bus lock, so cycles of several
 * processes land on the one chip in the order they come. The chip works on
 * a shared read/write mapping of flash.bin, so what it programs is in the
 * file at once and survives the process being killed. The tables are taken
 * by a spin lock: a handler may run while the main program is inside these
 * functions on another thread.
 *
 * The same SIGSEGV handler, and one for SIGBUS, end the guarded copies of
 * the request records (usermem.h) at a bad address; that check comes
 * first, so a copy that touches a closed window fails with EFAULT as the
 * kernel's checked copy did, and the chip sees no access.
 */
#include "interposer/flash_trap.h"

#if !defined(__x86_64__)
#error "the flash window trap decodes x86-64 instructions"
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include "base/mono_clock.h"
#include "card/card_state.h"
#include "chip/flash_bus.h"
#include "chip/flash_chip.h"
#include "chip/flash_record.h"
#include "firmware/usermem.h"
#include "interposer/flash_insn.h"
#include "interposer/real_calls.h"

namespace {

constexpr int max_chips = 8;
constexpr int max_windows = 32;
constexpr greg_t trap_flag = 0x100;  // EFLAGS.TF: trap after the next instruction
constexpr greg_t fault_write = 0x2;  // page fault error code: the access was a write

struct chip_slot {
	bool used = false;
	std::string dir;
	int bus_fd = -1;       // flash_bus.bin: its locks, and what the windows map
	u8_t *bus = nullptr;   // flash_bus.bin, shared read/write
	flash_chip chip;
	sim_flash rec{};   // this process's copy of the card's flash record
	sim_flash base{};  // the record as loaded (or last saved)
	u8_t *alias = nullptr;  // flash.bin, shared read/write
	size_t alias_len = 0;
	int windows = 0;
	bool none = false;  // the windows are PROT_NONE: the chip is busy
};

struct window_slot {
	bool used = false;
	uintptr_t addr = 0;
	size_t len = 0;
	int chip = -1;
};

constexpr size_t max_page = 4096;

// An instruction being single-stepped over a private copy of its page.
struct step_state {
	bool active = false;
	bool write = false;
	int window = -1;
	uintptr_t fault = 0;
	uintptr_t page = 0;
	u8_t before[max_page];  // the page as the step began, to spot wider stores
};

struct trap_tables {
	chip_slot chips[max_chips];
	window_slot windows[max_windows];
	step_state step;
	struct sigaction prev_segv {};
	struct sigaction prev_trap {};
	struct sigaction prev_bus {};
	bool exit_flush = false;
};

// Allocated once and never destroyed: faults and unmaps come during exit too.
trap_tables &tables()
{
	static trap_tables *t = new trap_tables;
	return *t;
}

std::atomic<int> live_windows{0};
std::atomic_flag table_lock = ATOMIC_FLAG_INIT;

struct spin_guard {
	spin_guard()
	{
		while (table_lock.test_and_set(std::memory_order_acquire)) {
		}
	}
	~spin_guard() { table_lock.clear(std::memory_order_release); }
	spin_guard(const spin_guard &) = delete;
	spin_guard &operator=(const spin_guard &) = delete;
};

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

// gregs index of each register in the instruction set's numbering.
constexpr int greg_of[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
			     REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
			     REG_R12, REG_R13, REG_R14, REG_R15};

insn_regs regs_of(const ucontext_t *uc)
{
	insn_regs r{};
	for (int i = 0; i < 16; i++)
		r.r[i] = static_cast<u64_t>(uc->uc_mcontext.gregs[greg_of[i]]);
	r.rip = static_cast<u64_t>(uc->uc_mcontext.gregs[REG_RIP]);
	return r;
}

// Messages from a handler: write(2) only, then abort.
[[noreturn]] void die(const char *what, uintptr_t where)
{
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
	for (int i = 15; i >= 0; i--, where >>= 4)
		hex[i] = "0123456789abcdef"[where & 0xF];
	hex[16] = '\0';
	put(hex);
	put(")\n");
	ssize_t ignored = ::write(STDERR_FILENO, buf, n);
	(void)ignored;
	std::abort();
}

const bus_state &head(const chip_slot &c)
{
	return *reinterpret_cast<const bus_state *>(c.bus);
}

// Flash offset of window byte A of window W: the card's selection decides.
u32_t flash_addr(const chip_slot &c, const window_slot &w, uintptr_t a)
{
	return head(c).sector + static_cast<u32_t>(a - w.addr);
}

// Holds the card's bus for one cycle, status read or settling.
struct bus_guard {
	int fd;
	explicit bus_guard(int f) : fd(f)
	{
		if (!bus_lock(fd, bus_lock_byte, true, true))
			die("cannot lock the card's flash bus", 0);
	}
	~bus_guard() { bus_unlock(fd, bus_lock_byte); }
	bus_guard(const bus_guard &) = delete;
	bus_guard &operator=(const bus_guard &) = delete;
};

int find_window(const trap_tables &t, uintptr_t a)
{
	for (int i = 0; i < max_windows; i++) {
		const window_slot &w = t.windows[i];
		if (w.used && a >= w.addr && a - w.addr < w.len)
			return i;
	}
	return -1;
}

int find_chip(const trap_tables &t, const std::string &dir)
{
	for (int i = 0; i < max_chips; i++)
		if (t.chips[i].used && t.chips[i].dir == dir)
			return i;
	return -1;
}

int window_prot(const chip_slot &c)
{
	return c.none ? PROT_NONE : PROT_READ;
}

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

// Gives the card's windows the protection the chip's state calls for; KEEP
// is the page of the access that changed the state.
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

// Maps the whole window onto the card's window bytes again, after a
// single step.
void remap_window(const chip_slot &c, const window_slot &w)
{
	if (real_mmap(reinterpret_cast<void *>(w.addr), w.len, window_prot(c),
		      MAP_SHARED | MAP_FIXED, c.bus_fd, bus_window_off) == MAP_FAILED)
		die("cannot map the window back onto the window bytes", w.addr);
}

// Folds a process's counts into the card's state under the card lock.
void save_record(const std::string &dir, const sim_flash &base, const sim_flash &mine)
{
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

// Runs on the faulting thread's own stack (see divert): the counts reach
// the state, then the power goes.
[[noreturn]] void power_cut_now()
{
	flush_all();
	::kill(::getpid(), SIGKILL);
	for (;;)
		::pause();
}

// Makes the interrupted thread continue in FN, as if called, below its red
// zone. Work too big for the signal stack runs there.
void divert(ucontext_t *uc, void (*fn)())
{
	greg_t sp = uc->uc_mcontext.gregs[REG_RSP];
	sp = ((sp - 512) & ~greg_t{15}) - 8;
	*reinterpret_cast<u64_t *>(sp) = 0;  // no return address: fn never returns
	uc->uc_mcontext.gregs[REG_RSP] = sp;
	uc->uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(fn);
}

void on_segv(int sig, siginfo_t *si, void *ctx);
void on_trap(int sig, siginfo_t *si, void *ctx);
void on_bus(int sig, siginfo_t *si, void *ctx);

// True when FN is SIG's handler now.
bool install(int sig, void (*fn)(int, siginfo_t *, void *), struct sigaction &prev)
{
	struct sigaction cur;
	if (::sigaction(sig, nullptr, &cur) != 0)
		return false;
	if ((cur.sa_flags & SA_SIGINFO) && cur.sa_sigaction == fn)
		return true;
	struct sigaction ours {};
	ours.sa_sigaction = fn;
	ours.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
	sigemptyset(&ours.sa_mask);
	prev = cur;
	return ::sigaction(sig, &ours, nullptr) == 0;
}

// What the signal would have done without the emulator.
void chain(const struct sigaction &prev, int sig, siginfo_t *si, void *ctx)
{
	bool sent = si->si_code <= 0;  // by kill() or the like, not by a fault
	struct sigaction dfl {};
	dfl.sa_handler = SIG_DFL;
	sigemptyset(&dfl.sa_mask);
	bool info = (prev.sa_flags & SA_SIGINFO) != 0;
	void (*handler)(int) = info ? nullptr : prev.sa_handler;
	if ((info && prev.sa_sigaction) || (!info && handler != SIG_IGN && handler != SIG_DFL)) {
		if (prev.sa_flags & SA_RESETHAND)
			::sigaction(sig, &dfl, nullptr);
		::pthread_sigmask(SIG_BLOCK, &prev.sa_mask, nullptr);
		if (info)
			prev.sa_sigaction(sig, si, ctx);
		else
			handler(sig);
		return;
	}
	if (handler == SIG_IGN && sent)
		return;
	// A fault cannot be ignored. Back to the default action: a faulting
	// access repeats when the handler returns, anything else is sent again.
	::sigaction(sig, &dfl, nullptr);
	if (sent || sig != SIGSEGV)
		::raise(sig);
}

// Replaces the page at the fault by a private copy and sets the trap flag:
// the instruction runs on the copy, and on_trap finishes the access.
void start_step(trap_tables &t, int wi, uintptr_t fault, bool write, ucontext_t *uc)
{
	window_slot &w = t.windows[wi];
	chip_slot &c = t.chips[w.chip];
	uintptr_t page = fault & ~(page_size() - 1);
	if (page_size() > max_page)
		die("pages are larger than the single step can copy", fault);
	step_state &s = t.step;
	if (write) {
		std::memcpy(s.before, c.chip.window + (page - w.addr), page_size());
	} else {
		u8_t status = chip_status_read(c.chip, flash_addr(c, w, fault));
		std::memset(s.before, status, page_size());
	}
	void *copy = real_mmap(reinterpret_cast<void *>(page), page_size(), PROT_READ | PROT_WRITE,
			       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
	if (copy == MAP_FAILED)
		die("cannot map a page to single-step an access", fault);
	std::memcpy(copy, s.before, page_size());
	if (!write)
		::mprotect(copy, page_size(), PROT_READ);
	install(SIGTRAP, on_trap, t.prev_trap);
	s.active = true;
	s.write = write;
	s.window = wi;
	s.fault = fault;
	s.page = page;
	uc->uc_mcontext.gregs[REG_EFL] |= trap_flag;
}

// A fault in a window: true when it was handled.
bool window_fault(siginfo_t *si, ucontext_t *uc)
{
	if (si->si_code <= 0 || live_windows.load(std::memory_order_acquire) == 0)
		return false;
	uintptr_t fault = reinterpret_cast<uintptr_t>(si->si_addr);
	trap_tables &t = tables();
	spin_guard g;
	int wi = find_window(t, fault);
	if (wi < 0)
		return false;
	greg_t *gregs = uc->uc_mcontext.gregs;
	auto rip = static_cast<uintptr_t>(gregs[REG_RIP]);
	if (t.step.active)
		die("an instruction reaches a second page of the window", rip);
	window_slot &w = t.windows[wi];
	int ci = w.chip;
	chip_slot &c = t.chips[ci];
	bus_guard bus(c.bus_fd);
	u32_t addr = flash_addr(c, w, fault);
	bool write = (gregs[REG_ERR] & fault_write) != 0;
	if (!write && !chip_busy(c.chip)) {
		if (!c.none)
			return false;  // the program closed the window itself
		sync_prot(t, ci, fault);  // left behind by a state change: try again
		return true;
	}
	insn_regs regs = regs_of(uc);
	insn_access a;
	bool known = insn_decode(reinterpret_cast<const u8_t *>(regs.rip), regs, a) &&
		     a.addr == fault && (a.kind == insn_kind::store) == write;
	if (!known) {
		start_step(t, wi, fault, write, uc);
		return true;
	}
	gregs[REG_RIP] += a.length;
	if (write) {
		if (chip_write(c.chip, addr, a.value) == cycle_result::power_cut) {
			divert(uc, power_cut_now);
			return true;
		}
	} else {
		insn_apply_load(a, regs, chip_status_read(c.chip, addr));
		gregs[greg_of[a.reg]] = static_cast<greg_t>(regs.r[a.reg]);
	}
	sync_prot(t, ci, fault);
	return true;
}

// The trap after a single step: true when it was ours.
bool step_done(siginfo_t *si, ucontext_t *uc)
{
	trap_tables &t = tables();
	spin_guard g;
	if (!t.step.active || si->si_code != TRAP_TRACE)
		return false;
	step_state &s = t.step;
	s.active = false;
	greg_t *gregs = uc->uc_mcontext.gregs;
	gregs[REG_EFL] &= ~trap_flag;
	window_slot &w = t.windows[s.window];
	int ci = w.chip;
	chip_slot &c = t.chips[ci];
	const u8_t *copy = reinterpret_cast<const u8_t *>(s.page);
	u8_t value = copy[s.fault - s.page];
	if (s.write) {
		for (size_t i = 0; i < page_size(); i++)
			if (i != s.fault - s.page && copy[i] != s.before[i])
				die("a store wider than one byte",
				    static_cast<uintptr_t>(gregs[REG_RIP]));
	}
	bus_guard bus(c.bus_fd);
	remap_window(c, w);
	if (s.write && chip_write(c.chip, flash_addr(c, w, s.fault), value) ==
			       cycle_result::power_cut) {
		divert(uc, power_cut_now);
		return true;
	}
	sync_prot(t, ci, s.fault);
	return true;
}

void on_segv(int sig, siginfo_t *si, void *ctx)
{
	usermem_fault_recover(si);  // returns only when the fault is not a copy's
	int saved = errno;
	bool mine = window_fault(si, static_cast<ucontext_t *>(ctx));
	errno = saved;
	if (!mine)
		chain(tables().prev_segv, sig, si, ctx);
}

void on_trap(int sig, siginfo_t *si, void *ctx)
{
	int saved = errno;
	bool mine = step_done(si, static_cast<ucontext_t *>(ctx));
	errno = saved;
	if (!mine)
		chain(tables().prev_trap, sig, si, ctx);
}

// A file mapping read or written past the file's end: only a copy's
// fault is ours.
void on_bus(int sig, siginfo_t *si, void *ctx)
{
	usermem_fault_recover(si);
	chain(tables().prev_bus, sig, si, ctx);
}

// The guard of the copies, put in place at the first copy (usermem.h).
bool install_copy_guard()
{
	trap_tables &t = tables();
	return install(SIGSEGV, on_segv, t.prev_segv) && install(SIGBUS, on_bus, t.prev_bus);
}

__attribute__((constructor)) void offer_copy_guard()
{
	usermem_guard_provider(install_copy_guard);
}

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
