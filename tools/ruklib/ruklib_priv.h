/*
 * Library-internal helpers: a scoped guard for card windows so every return
 * path releases the mapping it took.
 */
#ifndef RUKLIB_PRIV_H
#define RUKLIB_PRIV_H

#include <sys/mman.h>
#include "ruklib.h"

struct window_guard {
	void *addr;
	u32_t length;

	window_guard(int fd, u32_t offset, u32_t len)
		: addr(ruk_map_window(fd, offset, len)), length(len) {}
	window_guard(const window_guard &) = delete;
	window_guard &operator=(const window_guard &) = delete;
	~window_guard()
	{
		if (ok())
			ruk_unmap_window(addr, length);
	}
	bool ok() const { return addr != MAP_FAILED; }
	u8_t *bytes() const { return static_cast<u8_t *>(addr); }
};

#endif /* RUKLIB_PRIV_H */
