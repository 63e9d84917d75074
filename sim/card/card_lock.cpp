/*
 * The card lock (see card_lock.h). The process's links to its cards are
 * per_card records: they live for the life of the process, as hooks that
 * take the lock still run while the process exits.
 */
#include "card/card_lock.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "base/file_util.h"
#include "base/mono_clock.h"
#include "base/per_card.h"
#include "base/process_id.h"
#include "base/value_text.h"
#include "card/card_files.h"

struct card_link {
	std::string dir;
	std::mutex opening;  // threads of the process checking and opening the link
	pid_t pid = 0;
	int fd = -1;
	card_shared *page = nullptr;
	u64_t epoch = 0;
	timespec checked{};  // when the lock file was last found linked
	// The holding of the lock (its `takes`) this process gave up waiting
	// for, 0 for none: later attempts during it give up at once.
	std::atomic<u64_t> given_up{0};
};

namespace {

// Link epochs of the process: every opening of a lock file gets a new one.
std::atomic<u64_t> epochs{0};

// The innermost lock this thread holds; each lock points to the one it nests in.
thread_local card_lock *innermost = nullptr;

bool lock_file(int fd, int op)
{
	while (::flock(fd, op) != 0)
		if (errno != EINTR)
			return false;
	return true;
}

// Sets up the page of a lock file: sized and mapped, the mutex made once by
// whichever process comes first (under flock, which only this runs under).
card_shared *map_page(int fd)
{
	if (!lock_file(fd, LOCK_EX))
		return nullptr;
	card_shared *page = nullptr;
	struct stat st;
	if (::fstat(fd, &st) == 0 &&
	    (st.st_size >= static_cast<off_t>(card_shared_size) ||
	     ::ftruncate(fd, card_shared_size) == 0)) {
		void *p = ::mmap(nullptr, card_shared_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
		if (p != MAP_FAILED)
			page = static_cast<card_shared *>(p);
	}
	if (page && __atomic_load_n(&page->magic, __ATOMIC_ACQUIRE) != card_shared_magic) {
		pthread_mutexattr_t a;
		::pthread_mutexattr_init(&a);
		::pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
		::pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
		::pthread_mutexattr_settype(&a, PTHREAD_MUTEX_ERRORCHECK);
		::pthread_mutex_init(&page->mutex, &a);
		::pthread_mutexattr_destroy(&a);
		page->state_gen = page->faults_gen = 1;
		__atomic_store_n(&page->magic, card_shared_magic, __ATOMIC_RELEASE);
	}
	int saved = errno;
	lock_file(fd, LOCK_UN);
	errno = saved;
	return page;
}

// Drops the link's files. The old page stays mapped: another thread may
// still hold the lock in it, and a reopening is rare enough (a fork, a
// folder made anew) for the page to be left behind.
void drop_files(card_link &l)
{
	if (l.fd >= 0)
		::close(l.fd);
	l.page = nullptr;
	l.fd = -1;
}

// Opens and maps DIR/lock for this process. False with errno set.
bool open_link(card_link &l, u64_t epoch)
{
	drop_files(l);
	std::string path = card_path(l.dir, card_lock_file);
	l.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
	if (l.fd < 0)
		return false;
	l.page = map_page(l.fd);
	if (!l.page) {
		int saved = errno;
		drop_files(l);
		errno = saved;
		return false;
	}
	l.pid = process_id();
	l.epoch = epoch;
	return true;
}

// This process's link to DIR, opened as needed: the first time, in a forked
// child, and after the lock file was unlinked (the folder made anew). Null
// with errno set when the lock file cannot be opened for writing. The page
// and epoch are those of the moment: another thread may open the link again
// right after.
card_link *link_for(const std::string &dir, card_shared *&page, u64_t &epoch)
{
	card_link &l = per_card<card_link>(dir);
	std::lock_guard<std::mutex> g(l.opening);
	// Whether the lock file is still linked is asked once per tick of the
	// coarse clock (1 to 4 ms), not at every request, where the system call
	// would be a fifth of an IO request's cost: a folder made anew is seen
	// from the first request of the next tick (removing a folder and making
	// it again takes longer than that).
	timespec now{};
	::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
	bool current = l.fd >= 0 && l.pid == process_id();
	if (current && (now.tv_sec != l.checked.tv_sec || now.tv_nsec != l.checked.tv_nsec)) {
		struct stat st;
		current = ::fstat(l.fd, &st) == 0 && st.st_nlink > 0;
		l.checked = now;
	}
	if (!current && !open_link(l, ++epochs))
		return nullptr;
	page = l.page;
	epoch = l.epoch;
	return &l;
}

// Waits a bounded time for the mutex another holds: 0 or EOWNERDEAD with
// it taken, ETIMEDOUT without. A holding this process already gave up on
// is not waited for again; WAITED_OUT tells whether this wait ran out.
int wait_for(card_link &l, card_shared &page, bool &waited_out)
{
	u64_t holding = __atomic_load_n(&page.takes, __ATOMIC_RELAXED);
	if (holding != 0 && l.given_up.load(std::memory_order_relaxed) == holding)
		return ETIMEDOUT;
	u64_t until = monotonic_ns() + card_lock_wait_ms() * 1'000'000u;
	timespec deadline{static_cast<time_t>(until / 1'000'000'000u),
			  static_cast<long>(until % 1'000'000'000u)};
	int rc = ::pthread_mutex_clocklock(&page.mutex, CLOCK_MONOTONIC, &deadline);
	waited_out = rc == ETIMEDOUT;
	if (waited_out)
		l.given_up.store(__atomic_load_n(&page.takes, __ATOMIC_RELAXED),
				 std::memory_order_relaxed);
	return rc;
}

// " (stopped)" when process PID is stopped, as the holder of a lock nobody
// gets usually is; empty otherwise or when it cannot be told.
std::string stopped_note(u32_t pid)
{
	std::string stat;
	if (!read_whole_file("/proc/" + std::to_string(pid) + "/stat", stat))
		return "";
	size_t paren = stat.rfind(')');
	if (paren == std::string::npos || paren + 2 >= stat.size())
		return "";
	char state = stat[paren + 2];
	return state == 'T' || state == 't' ? " (stopped)" : "";
}

// Milliseconds as seconds: "5", "0.25".
std::string seconds_text(u64_t ms)
{
	std::string text = std::to_string(ms / 1000);
	if (u64_t frac = ms % 1000) {
		char buf[8];
		std::snprintf(buf, sizeof buf, ".%03u", static_cast<unsigned>(frac));
		std::string f = buf;
		while (f.back() == '0')
			f.pop_back();
		text += f;
	}
	return text;
}

}  // namespace

u64_t card_lock_wait_ms()
{
	const char *text = std::getenv(card_lock_wait_env);
	u64_t ms;
	// A whole number up to an hour; anything else is the default.
	if (!text || !parse_u64(text, ms) || ms > 3'600'000u)
		return card_lock_default_wait_ms;
	return ms;
}

card_lock::card_lock(const std::string &dir, bool exclusive, lock_wait wait)
{
	card_shared *page = nullptr;
	u64_t epoch = 0;
	card_link *l = link_for(dir, page, epoch);
	if (!l) {
		if (exclusive)
			return;
		// A reader of a read-only folder can still take a shared flock.
		flock_fd_ = ::open(card_path(dir, card_lock_file).c_str(), O_RDONLY | O_CLOEXEC);
		if (flock_fd_ >= 0 && !lock_file(flock_fd_, LOCK_SH)) {
			int saved = errno;
			::close(flock_fd_);
			flock_fd_ = -1;
			errno = saved;
		}
		return;
	}
	for (const card_lock *c = innermost; c; c = c->outer_)
		if (c->link_ == l) {
			errno = EDEADLK;
			return;
		}
	int rc = ::pthread_mutex_trylock(&page->mutex);
	if (rc == EBUSY && wait == lock_wait::bounded)
		rc = wait_for(*l, *page, waited_out_);
	if (rc == ETIMEDOUT) {
		busy_ = true;
		busy_pid_ = __atomic_load_n(&page->holder, __ATOMIC_RELAXED);
		busy_dir_ = dir;
		errno = ETIME;
		return;
	}
	if (rc == EOWNERDEAD) {
		// The holder died. What it wrote is whole, but it may have replaced
		// a file without saying so: every process reads its files again.
		::pthread_mutex_consistent(&page->mutex);
		page->state_gen++;
		page->faults_gen++;
	} else if (rc != 0) {
		errno = rc;
		return;
	}
	__atomic_store_n(&page->holder, static_cast<u32_t>(process_id()), __ATOMIC_RELAXED);
	__atomic_add_fetch(&page->takes, 1, __ATOMIC_RELAXED);
	link_ = l;
	page_ = page;
	epoch_ = epoch;
	outer_ = innermost;
	innermost = this;
}

card_lock::~card_lock()
{
	int saved = errno;  // the interposer reports the request's errno after this
	if (link_) {
		card_lock **p = &innermost;
		while (*p && *p != this)
			p = &(*p)->outer_;
		if (*p)
			*p = outer_;
		__atomic_store_n(&page_->holder, 0u, __ATOMIC_RELAXED);
		::pthread_mutex_unlock(&page_->mutex);
	}
	if (flock_fd_ >= 0)
		::close(flock_fd_);  // closing releases the flock
	errno = saved;
}

std::string card_lock::busy_text() const
{
	std::string who = busy_pid_ ? "process " + std::to_string(busy_pid_) + stopped_note(busy_pid_)
				    : std::string("another process");
	return "card " + busy_dir_ + " is held by " + who + " for over " +
	       seconds_text(card_lock_wait_ms()) + " s";
}

card_shared *card_lock::shared() const
{
	return page_;
}

u64_t card_lock::link_epoch() const
{
	return epoch_;
}

const card_lock *card_lock_held(const std::string &dir)
{
	for (const card_lock *c = innermost; c; c = c->outer_)
		if (c->link_ && c->link_->dir == dir)
			return c;
	return nullptr;
}
