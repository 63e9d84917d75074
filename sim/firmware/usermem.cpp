/*
 * Checked copies from and to the caller's memory (see usermem.h). Where the
 * kernel refuses process_vm_readv on the own process (ENOSYS, EPERM under a
 * strict seccomp profile) the unguarded copy falls back to memcpy, with
 * only the null pointer caught.
 *
 * A guarded copy records itself in a per-thread frame and saves its context
 * with sigsetjmp without the signal mask (saving it would be a system call
 * per copy); the rare fault unblocks its signal itself before the jump. The
 * moves and scans are written so the compiler cannot make library calls of
 * them: in a sanitized program memcpy is the sanitizer's, which checks the
 * range itself and reports instead of faulting.
 */
#include "firmware/usermem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/uio.h>
#include <unistd.h>

#include "base/process_id.h"

namespace {

bool vm_unavailable(int err)
{
	return err == ENOSYS || err == EPERM;
}

// Moves LEN bytes between this process and the caller's memory with the
// kernel checking the caller's side: 0, -EFAULT, or 1 when the kernel
// does not do this for us.
int vm_move(void *local, unsigned long remote, size_t len, bool to_user)
{
	iovec l{local, len};
	iovec r{reinterpret_cast<void *>(remote), len};
	int saved = errno;
	ssize_t n = to_user ? ::process_vm_writev(process_id(), &l, 1, &r, 1, 0)
			    : ::process_vm_readv(process_id(), &l, 1, &r, 1, 0);
	int err = errno;
	errno = saved;
	if (n == static_cast<ssize_t>(len))
		return 0;
	return n < 0 && vm_unavailable(err) ? 1 : -EFAULT;
}

// The guarded copy a thread is in: its caller's range and the way back.
struct guard_frame {
	sigjmp_buf back;
	uintptr_t lo;
	size_t len;
};

// Read by the fault handler, so no lazy allocation of the thread's block
// may stand behind it; the preloaded library's TLS is static anyway.
__attribute__((tls_model("initial-exec"))) thread_local guard_frame *in_guard = nullptr;

bool (*guard_install)() = nullptr;
std::atomic<int> guard_state{0};  // 0 not yet tried, 1 on, -1 not available

bool guard_on()
{
	int s = guard_state.load(std::memory_order_acquire);
	if (s != 0)
		return s > 0;
	if (!guard_install)
		return false;
	static std::mutex lock;
	std::lock_guard<std::mutex> g(lock);
	s = guard_state.load(std::memory_order_relaxed);
	if (s == 0) {
		s = guard_install() ? 1 : -1;
		guard_state.store(s, std::memory_order_release);
	}
	return s > 0;
}

// Runs BODY as a guarded copy of the caller's range [LO, LO + LEN). The
// frame of an interrupted copy is put back after: a signal handler of the
// program may make a request of its own.
template <typename F>
int guarded(uintptr_t lo, size_t len, F body)
{
	guard_frame f;
	f.lo = lo;
	f.len = len;
	guard_frame *outer = in_guard;
	int saved = errno;
	if (sigsetjmp(f.back, 0) != 0) {
		in_guard = outer;
		errno = saved;
		return -EFAULT;
	}
	in_guard = &f;
	std::atomic_signal_fence(std::memory_order_seq_cst);
	int rc = body();
	std::atomic_signal_fence(std::memory_order_seq_cst);
	in_guard = outer;
	return rc;
}

// Out of line: what the copy keeps in registers is nothing the guarding
// function needs after the jump back.
__attribute__((noinline)) void move_bytes(void *dst, const void *src, size_t len)
{
#if defined(__x86_64__)
	asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(len) : : "memory");
#else
	auto *d = static_cast<volatile unsigned char *>(dst);
	auto *s = static_cast<const volatile unsigned char *>(src);
	for (size_t i = 0; i < len; i++)
		d[i] = s[i];
#endif
}

// 1 when all zero; stops at the first byte that is not. Only ever reads
// inside [P, P + LEN), so a fault address lies in the guarded range.
__attribute__((noinline, no_sanitize("address", "undefined"))) int scan_zero(
	const unsigned char *p, size_t len)
{
	using word = unsigned long __attribute__((may_alias));
	for (; len > 0 && (reinterpret_cast<uintptr_t>(p) & (sizeof(word) - 1)); len--, p++)
		if (*p)
			return 0;
	const word *w = reinterpret_cast<const word *>(p);
	for (; len >= 4 * sizeof(word); len -= 4 * sizeof(word), w += 4)
		if (w[0] | w[1] | w[2] | w[3])
			return 0;
	for (; len >= sizeof(word); len -= sizeof(word), w++)
		if (*w)
			return 0;
	for (p = reinterpret_cast<const unsigned char *>(w); len > 0; len--, p++)
		if (*p)
			return 0;
	return 1;
}

}  // namespace

int copy_from_user(void *dst, unsigned long src, size_t len)
{
	if (len == 0)
		return 0;
	if (src == 0)
		return -EFAULT;
	const void *from = reinterpret_cast<const void *>(src);
	if (guard_on())
		return guarded(src, len, [=] {
			move_bytes(dst, from, len);
			return 0;
		});
	int rc = vm_move(dst, src, len, false);
	if (rc > 0) {
		std::memcpy(dst, from, len);
		return 0;
	}
	return rc;
}

int copy_to_user(unsigned long dst, const void *src, size_t len)
{
	if (len == 0)
		return 0;
	if (dst == 0)
		return -EFAULT;
	void *to = reinterpret_cast<void *>(dst);
	if (guard_on())
		return guarded(dst, len, [=] {
			move_bytes(to, src, len);
			return 0;
		});
	int rc = vm_move(const_cast<void *>(src), dst, len, true);
	if (rc > 0) {
		std::memcpy(to, src, len);
		return 0;
	}
	return rc;
}

int user_all_zero(unsigned long src, size_t len)
{
	if (len == 0)
		return 1;
	if (src == 0)
		return -EFAULT;
	const auto *p = reinterpret_cast<const unsigned char *>(src);
	if (guard_on())
		return guarded(src, len, [=] { return scan_zero(p, len); });
	// Without the guard the bytes come over in blocks: a non-zero one
	// usually ends the scan at the first.
	unsigned char block[16384];
	for (size_t at = 0; at < len;) {
		size_t n = std::min(len - at, sizeof block);
		int rc = vm_move(block, src + at, n, false);
		if (rc > 0)
			return scan_zero(p + at, len - at);
		if (rc < 0)
			return rc;
		if (!scan_zero(block, n))
			return 0;
		at += n;
	}
	return 1;
}

void usermem_guard_provider(bool (*install)())
{
	guard_install = install;
}

bool usermem_fault_recover(const siginfo_t *si)
{
	guard_frame *f = in_guard;
	// Only a fault (not a signal sent), at an address in the copy's range;
	// a non-canonical address comes as SI_KERNEL without one.
	if (!f || si->si_code <= 0 ||
	    (si->si_code != SI_KERNEL &&
	     reinterpret_cast<uintptr_t>(si->si_addr) - f->lo >= f->len))
		return false;
	sigset_t mine;
	sigemptyset(&mine);
	sigaddset(&mine, si->si_signo);
	::pthread_sigmask(SIG_UNBLOCK, &mine, nullptr);
	siglongjmp(f->back, 1);
}
