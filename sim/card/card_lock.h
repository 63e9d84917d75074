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
	u32_t pad;
	u64_t state_gen;    // bumped by every save of state.json
	u64_t faults_gen;   // bumped by every save of faults.json
	pthread_mutex_t mutex;
};
static_assert(sizeof(card_shared) <= card_shared_size, "the lock's page holds it");

struct card_link;

// Holds the card lock for its lifetime. Exclusive for anything that changes
// the card; a reader asks for a shared lock, which is the same mutex unless
// the folder is read only. Locks on several cards nest; a second lock on
// the same card by the same thread is refused (held() false, EDEADLK).
struct card_lock {
	card_lock(const std::string &dir, bool exclusive);
	~card_lock();
	card_lock(const card_lock &) = delete;
	card_lock &operator=(const card_lock &) = delete;
	bool held() const { return link_ != nullptr || flock_fd_ >= 0; }
	// The shared page, or null for a reader's flock.
	card_shared *shared() const;
	// Changes whenever this process opened the card's lock file anew.
	u64_t link_epoch() const;

private:
	friend const card_lock *card_lock_held(const std::string &dir);
	card_link *link_ = nullptr;   // set while the mutex is held
	card_shared *page_ = nullptr; // the page whose mutex it is
	u64_t epoch_ = 0;             // the link's epoch when it was taken
	int flock_fd_ = -1;           // a read-only folder's reader
	card_lock *outer_ = nullptr;
};

// The lock this thread holds on DIR through the mutex, or null.
const card_lock *card_lock_held(const std::string &dir);

#endif
