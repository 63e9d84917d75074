/*
 * The card's advisory lock. A card has one flash window register, one flash
 * chip and one event read pointer, so a program that moves the window,
 * writes flash or consumes events must be alone on the card while it does.
 * The lock is flock(LOCK_EX) on the open device descriptor: one lock per
 * device inode whatever path reached the node, independent between cards,
 * and dropped by the kernel when the holder closes the descriptor or dies.
 *
 * Library operations nest (an update reads records, which reads flash), so
 * each descriptor keeps a depth count: only the outermost lock asks the
 * kernel and only the outermost unlock releases. The table is the calling
 * thread's own: a program that reads several cards at once (the exporter)
 * locks and unlocks each descriptor on the one thread that uses it, and
 * no thread waits on another's table. An update that finds the card held
 * prints the busy text here.
 */
#include <errno.h>
#include <stdio.h>
#include <sys/file.h>
#include <time.h>
#include "ruklib.h"
#include "ruk_errno_guard.h"
#include "ruk_update.h"
#include "ruk_errno.h"
#include "ruk_log.h"

using namespace ruk_internal;

/* Descriptors a program may hold at once; the tools hold one. */
static constexpr int LOCK_TABLE_LEN = 8;

/*
 * Retry delays while another program holds the card: short at first, as
 * most holders are a single flash read, and at most LOCK_DELAY_MAX_MS so a
 * released card is noticed soon.
 */
static constexpr long LOCK_DELAY_FIRST_MS = 10;
static constexpr long LOCK_DELAY_MAX_MS = 50;

struct lock_slot {
	int fd;
	u32_t depth;  /* 0: the slot is free */
};

static thread_local lock_slot g_held[LOCK_TABLE_LEN];

static lock_slot *held_slot(int fd)
{
	for (lock_slot &s : g_held)
		if (s.depth != 0 && s.fd == fd)
			return &s;
	return nullptr;
}

static lock_slot *free_slot()
{
	for (lock_slot &s : g_held)
		if (s.depth == 0)
			return &s;
	return nullptr;
}

static long ms_since(const struct timespec &start)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

static void sleep_ms(long ms)
{
	struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
	nanosleep(&ts, nullptr);  /* a signal only shortens one wait */
}

int ruk_lock_card(int fd)
{
	return ruk_lock_card_within(fd, RUK_LOCK_WAIT_MS);
}

int ruk_lock_card_within(int fd, long wait_ms)
{
	lock_slot *slot = held_slot(fd);
	if (slot) {
		slot->depth++;
		return 0;
	}
	/* Find room first: a lock taken but not recorded could never be released. */
	slot = free_slot();
	if (!slot)
		return fail_with(ENOLCK);

	struct timespec start;
	clock_gettime(CLOCK_MONOTONIC, &start);
	long delay = LOCK_DELAY_FIRST_MS;
	for (;;) {
		if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
			slot->fd = fd;
			slot->depth = 1;
			return 0;
		}
		if (errno == EINTR)
			continue;
		if (errno != EWOULDBLOCK)
			return fail_errno();
		long left = wait_ms - ms_since(start);
		if (left <= 0)
			return fail_with(ETIME);
		sleep_ms(delay < left ? delay : left);
		delay = delay * 2 < LOCK_DELAY_MAX_MS ? delay * 2 : LOCK_DELAY_MAX_MS;
	}
}

int ruk_unlock_card(int fd)
{
	lock_slot *slot = held_slot(fd);
	if (!slot || --slot->depth != 0)
		return 0;
	/* Callers report their own failure after this; keep their errno unless the release fails. */
	int err = errno;
	for (;;) {
		if (flock(fd, LOCK_UN) == 0)
			break;
		if (errno != EINTR)
			return fail_errno();
	}
	errno = err;
	return 0;
}

/* Busy only when another program keeps the card; any other lock failure is the call's own. */
int ruk_internal::update_card_busy(void)
{
	errno_kept kept;  /* the lock's reason */
	if (errno == ETIME)
		log_err("%s\n", RUK_BUSY_TEXT);
	else
		log_errno("flock");
	return -1;
}
