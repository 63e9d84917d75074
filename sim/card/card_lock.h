/*
 * The card lock: one request, one `ruksim` command or one write-back at a
 * time on a card, across every process and every thread.
 *
 * DIR/lock is one page that every process using the card maps: a
 * process-shared robust mutex, which the kernel hands on, marked, when its
 * holder dies (every file of the folder is replaced or appended whole, so
 * the next holder just goes on), and generation words a holder bumps when
 * it replaces a file that processes keep a parsed copy of (the state, the
 * fault rules). A process opens and maps the file once per card and keeps
 * it (close on exec); a forked child opens it again, and so does a process
 * that finds the file unlinked because the folder was made anew (it looks
 * once per tick of the coarse clock). Each
 * opening gets a new link epoch, which tells the process's other caches of
 * that card (descriptors, parsed files) to start over.
 *
 * A folder whose lock file cannot be opened for writing (a read-only
 * folder) gives a reader a shared flock() on the file instead; nothing can
 * change such a folder's files through the emulator anyway.
 *
 * Nobody waits for the lock for ever: a holder may be stopped (SIGSTOP) or
 * stuck, and would otherwise hold every program of the card with it. A
 * waiter gives up after card_lock_wait_ms() with errno ETIME, the holder's
 * process id at hand for its message; once a process has given up on one
 * holding of the lock, its later attempts give up at once while that same
 * holding lasts, so a program making many requests is not held a wait for
 * each.
 */
#ifndef RUKSIM_CARD_LOCK_H
#define RUKSIM_CARD_LOCK_H

#include <pthread.h>
#include <string>

#include "tv_types.h"

inline constexpr u32_t card_shared_magic = 0x4B434F4Cu;  // "LOCK"
inline constexpr size_t card_shared_size = 4096;

// The page of DIR/lock.
struct card_shared {
	u32_t magic;        // written last, once the mutex is set up
	u32_t holder;       // process id of the mutex's holder, 0 while free
	u64_t state_gen;    // bumped by every save of state.json
	u64_t faults_gen;   // bumped by every save of faults.json
	pthread_mutex_t mutex;
	u64_t takes;        // bumped by every taking of the mutex
};
static_assert(sizeof(card_shared) <= card_shared_size, "the lock's page holds it");

struct card_link;

// How long a waiter waits for a held card lock: RUKSIM_LOCK_WAIT_MS, a whole
// number of milliseconds (tests set a short one), else 5000, the tools' own
// wait for a card another program holds (RUK_LOCK_WAIT_MS): a request holds
// the lock for well under a millisecond, and nothing the emulator does
// under it comes near a second even under sanitizers on a loaded host.
inline constexpr const char *card_lock_wait_env = "RUKSIM_LOCK_WAIT_MS";
inline constexpr u64_t card_lock_default_wait_ms = 5000;
u64_t card_lock_wait_ms();

// Whether a taker waits for a held lock (up to card_lock_wait_ms()) or
// goes without it at once (EBUSY), for work that may as well be left out.
enum class lock_wait : u8_t { bounded, none };

// Holds the card lock for its lifetime. Exclusive for anything that changes
// the card; a reader asks for a shared lock, which is the same mutex unless
// the folder is read only. Locks on several cards nest; a second lock on
// the same card by the same thread is refused (held() false, EDEADLK).
struct card_lock {
	card_lock(const std::string &dir, bool exclusive, lock_wait wait = lock_wait::bounded);
	~card_lock();
	card_lock(const card_lock &) = delete;
	card_lock &operator=(const card_lock &) = delete;
	bool held() const { return link_ != nullptr || flock_fd_ >= 0; }
	// The shared page, or null for a reader's flock.
	card_shared *shared() const;
	// Changes whenever this process opened the card's lock file anew.
	u64_t link_epoch() const;
	// Not held because another holder kept the lock past the wait (errno
	// ETIME), and whether this attempt is the one that waited it out (the
	// one to report it; later ones on the same holding give up at once).
	bool busy() const { return busy_; }
	bool waited_out() const { return waited_out_; }
	// For a busy lock: "card DIR is held by process PID (stopped) for over
	// 5 s", naming the holder as the lock page had it.
	std::string busy_text() const;

private:
	friend const card_lock *card_lock_held(const std::string &dir);
	card_link *link_ = nullptr;   // set while the mutex is held
	card_shared *page_ = nullptr; // the page whose mutex it is
	u64_t epoch_ = 0;             // the link's epoch when it was taken
	int flock_fd_ = -1;           // a read-only folder's reader
	card_lock *outer_ = nullptr;
	bool busy_ = false;
	bool waited_out_ = false;
	u32_t busy_pid_ = 0;          // the holder when this one gave up
	std::string busy_dir_;
};

// The lock this thread holds on DIR through the mutex, or null.
const card_lock *card_lock_held(const std::string &dir);

#endif
