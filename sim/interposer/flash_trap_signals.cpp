/*
 * The trap's signal handlers (see flash_trap_signals.h). The check for a
 * guarded copy comes first, so a copy that touches a closed window fails
 * with EFAULT as the kernel's checked copy did, and the chip sees no access.
 */
#include "interposer/flash_trap_signals.h"

#include <cerrno>

#include "firmware/usermem.h"
#include "interposer/flash_trap_access.h"

namespace flash_trap {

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
