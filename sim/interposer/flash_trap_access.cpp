/*
 * Accesses to a flash window (see flash_trap_access.h). Each bus cycle and
 * each status read costs one fault; a store wider than a byte is refused
 * with a message and abort. Every cycle or status read runs under the bus
 * lock, so cycles of several processes land on the one chip in the order
 * they come.
 */
#include "interposer/flash_trap_access.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

#include "firmware/usermem.h"
#include "interposer/flash_trap_prot.h"
#include "interposer/real_calls.h"

namespace flash_trap {

namespace {

constexpr greg_t trap_flag = 0x100;  // EFLAGS.TF: trap after the next instruction
constexpr greg_t fault_write = 0x2;  // page fault error code: the access was a write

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

}  // namespace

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
			divert(uc, t.power_cut);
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
		divert(uc, t.power_cut);
		return true;
	}
	sync_prot(t, ci, s.fault);
	return true;
}

/*
 * The signal handlers. The check for a guarded copy comes first, so a copy
 * that touches a closed window fails with EFAULT as the kernel's checked
 * copy did, and the chip sees no access.
 */

void divert(ucontext_t *uc, void (*fn)())
{
	greg_t sp = uc->uc_mcontext.gregs[REG_RSP];
	sp = ((sp - 512) & ~greg_t{15}) - 8;
	*reinterpret_cast<u64_t *>(sp) = 0;  // no return address: fn never returns
	uc->uc_mcontext.gregs[REG_RSP] = sp;
	uc->uc_mcontext.gregs[REG_RIP] = reinterpret_cast<greg_t>(fn);
}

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

}  // namespace flash_trap
