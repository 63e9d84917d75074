/*
 * Progress of a long flash write, for an operator watching a terminal. The
 * line goes to standard error only when that is a terminal, so transcripts,
 * pipes and scripts see exactly what they saw before. It appears once an
 * image has taken PROGRESS_DELAY_MS (a short write stays silent), is redrawn
 * at most every PROGRESS_PERIOD_MS, and is wiped (spaces over it, the cursor
 * back at the start of the line) before anything else is printed, so no other
 * text is ever mixed into it.
 */
#include <errno.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>
#include "ruk_progress.h"

using namespace ruk_internal;

static constexpr u64_t PROGRESS_DELAY_MS = 1000;
static constexpr u64_t PROGRESS_PERIOD_MS = 100;

/* The image being written; messages from inside its write wipe its line first. */
static flash_progress *active_progress = nullptr;

u64_t ruk_internal::progress_now_ms(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<u64_t>(now.tv_sec) * 1000 + static_cast<u64_t>(now.tv_nsec) / 1000000;
}

int ruk_internal::progress_terminal(void)
{
	return isatty(STDERR_FILENO) ? STDERR_FILENO : -1;
}

/* A terminal that cannot take the line loses it: the write goes on regardless. */
static void put(int fd, const char *text, size_t len)
{
	while (len != 0) {
		ssize_t n = write(fd, text, len);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return;
		text += n;
		len -= static_cast<size_t>(n);
	}
}

void ruk_internal::progress_begin(flash_progress *p, const char *what, u64_t total, int fd, u64_t now_ms)
{
	p->what = what;
	p->total = total;
	p->base = 0;
	p->fd = fd;
	p->start_ms = now_ms;
	p->drawn_ms = now_ms;
	p->width = 0;
	p->drawn = false;
	active_progress = p;
}

void ruk_internal::progress_show(flash_progress *p, u64_t done, u64_t now_ms)
{
	if (p->fd < 0 || p->total == 0 || now_ms - p->start_ms < PROGRESS_DELAY_MS)
		return;
	if (p->drawn && now_ms - p->drawn_ms < PROGRESS_PERIOD_MS)
		return;
	if (done > p->total)
		done = p->total;
	char line[160];
	int n = snprintf(line, sizeof(line), "\rWriting %s: %llu%% (%llu of %llu bytes)", p->what,
			 static_cast<unsigned long long>(done * 100 / p->total),
			 static_cast<unsigned long long>(done),
			 static_cast<unsigned long long>(p->total));
	if (n <= 1)
		return;
	/* The count only grows, so each text covers the one before it. */
	size_t len = static_cast<size_t>(n) < sizeof(line) ? static_cast<size_t>(n) : sizeof(line) - 1;
	put(p->fd, line, len);
	p->width = len - 1;
	p->drawn_ms = now_ms;
	p->drawn = true;
}

void ruk_internal::progress_erase(flash_progress *p)
{
	if (!p->drawn)
		return;
	char blank[160];
	size_t len = 0;
	blank[len++] = '\r';
	while (len - 1 < p->width && len < sizeof(blank) - 1)
		blank[len++] = ' ';
	blank[len++] = '\r';
	put(p->fd, blank, len);
	p->width = 0;
	p->drawn = false;
}

void ruk_internal::progress_end(flash_progress *p)
{
	progress_erase(p);
	if (active_progress == p)
		active_progress = nullptr;
}

void ruk_internal::progress_hide(void)
{
	if (active_progress)
		progress_erase(active_progress);
}

void ruk_internal::progress_in_sector(u64_t written)
{
	flash_progress *p = active_progress;
	if (p && p->fd >= 0)
		progress_show(p, p->base + written, progress_now_ms());
}
