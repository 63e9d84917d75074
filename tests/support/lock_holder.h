/*
 * A second program holding a card's lock through the library, for the
 * library tests of what another program's hold does: start() returns once
 * the child holds the card, stop() releases it and kill_hard() kills the
 * child while it holds. Header-only: only the tests that link the library
 * include it.
 */
#ifndef RUK_TEST_LOCK_HOLDER_H
#define RUK_TEST_LOCK_HOLDER_H

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include "ruklib.h"

struct lock_holder {
	pid_t pid = -1;
	int release = -1;  /* write end; closing it ends the holder */

	lock_holder() = default;
	lock_holder(const lock_holder &) = delete;
	lock_holder &operator=(const lock_holder &) = delete;
	~lock_holder() { stop(); }

	bool start(const char *node)
	{
		int ready[2], rel[2];
		if (pipe(ready) != 0)
			return false;
		if (pipe(rel) != 0) {
			close(ready[0]);
			close(ready[1]);
			return false;
		}
		pid = fork();
		if (pid == 0) {
			close(ready[0]);
			close(rel[1]);
			int fd = open(node, O_RDWR);
			char got = fd >= 0 && ruk_lock_card(fd) == 0 ? 'y' : 'n';
			if (write(ready[1], &got, 1) != 1)
				_exit(1);
			char c;
			while (read(rel[0], &c, 1) > 0) {
			}
			_exit(0);
		}
		close(ready[1]);
		close(rel[0]);
		release = rel[1];
		char got = 'n';
		bool held = pid > 0 && read(ready[0], &got, 1) == 1 && got == 'y';
		close(ready[0]);
		return held;
	}

	void kill_hard()
	{
		kill(pid, SIGKILL);
		int status = 0;
		waitpid(pid, &status, 0);
		pid = -1;
	}

	void stop()
	{
		if (release >= 0)
			close(release);
		release = -1;
		if (pid > 0)
			waitpid(pid, nullptr, 0);
		pid = -1;
	}
};

/* Milliseconds since start on the monotonic clock: how long a hold made a call wait. */
inline long ms_since(const struct timespec &start)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

#endif
