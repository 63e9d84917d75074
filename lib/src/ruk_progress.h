/*
 * Progress of one image being written into flash (ruk_progress.cpp): a line
 * through the log sink (RUK_LOG_PROGRESS; the default draws it only on a
 * terminal stderr), once the image has taken a second, rewritten in place
 * and wiped when the image ends or fails.
 */
#ifndef RUK_PROGRESS_H
#define RUK_PROGRESS_H

#include <stddef.h>
#include "tv_types.h"

namespace ruk_internal {

/* Times are monotonic milliseconds. */
struct flash_progress {
	const char *what;  /* the image, as the line names it */
	u64_t total;       /* its bytes */
	u64_t base;        /* bytes before the sector being written */
	u64_t start_ms;    /* when the image began */
	u64_t drawn_ms;    /* when the line was last drawn */
	size_t width;      /* characters of the line on screen */
	bool drawn;        /* the line is on screen now */
};

u64_t progress_now_ms(void);
void progress_begin(flash_progress *p, const char *what, u64_t total, u64_t now_ms);
void progress_show(flash_progress *p, u64_t done, u64_t now_ms);
void progress_erase(flash_progress *p);
void progress_end(flash_progress *p);
/* Wipes the line of the image being written, if drawn: before any message. */
void progress_hide(void);
/* Bytes written so far into the image's current sector. */
void progress_in_sector(u64_t written);

/* One image's progress, wiped on every return path. */
struct progress_guard {
	flash_progress p;

	progress_guard(const char *what, u64_t total)
	{
		progress_begin(&p, what, total, progress_now_ms());
	}
	progress_guard(const progress_guard &) = delete;
	progress_guard &operator=(const progress_guard &) = delete;
	~progress_guard() { progress_end(&p); }
	void sector(u64_t done) { p.base = done; }
	void show(u64_t done) { progress_show(&p, done, progress_now_ms()); }
};

}  // namespace ruk_internal

#endif /* RUK_PROGRESS_H */
