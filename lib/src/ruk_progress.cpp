/*
 * Progress of a long flash write, for an operator watching a terminal. The
 * line goes to the log sink as RUK_LOG_PROGRESS; the default sink draws it
 * only on a terminal stderr, so transcripts, pipes and scripts see exactly
 * what they saw before. It appears once an
 * image has taken PROGRESS_DELAY_MS (a short write stays silent), is redrawn
 * at most every PROGRESS_PERIOD_MS, and is wiped (spaces over it, the cursor
 * back at the start of the line) before anything else is printed, so no other
 * text is ever mixed into it.
 */
#include <stdio.h>
#include <time.h>
#include <unistd.h>
#include "ruk_log.h"
#include "ruk_progress.h"

using namespace ruk_internal;

using ruk_internal::log_progress;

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

void ruk_internal::progress_begin(flash_progress *p, const char *what, u64_t total, u64_t now_ms)
{
	p->what = what;
	p->total = total;
	p->base = 0;
	p->start_ms = now_ms;
	p->drawn_ms = now_ms;
	p->width = 0;
	p->drawn = false;
	active_progress = p;
}

void ruk_internal::progress_show(flash_progress *p, u64_t done, u64_t now_ms)
{
	if (p->total == 0 || now_ms - p->start_ms < PROGRESS_DELAY_MS)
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
	line[len] = '\0';
	log_progress(line);
	p->width = len - 1;
	p->drawn_ms = now_ms;
	p->drawn = true;
}

void ruk_internal::progress_erase(flash_progress *p)
{
	if (!p->drawn)
		return;
	/* As wide as the longest line, with room for its NUL. */
	char blank[160 + 1];
	size_t len = 0;
	blank[len++] = '\r';
	while (len - 1 < p->width && len < sizeof(blank) - 2)
		blank[len++] = ' ';
	blank[len++] = '\r';
	blank[len] = '\0';
	log_progress(blank);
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
	if (p)
		progress_show(p, p->base + written, progress_now_ms());
}
