/*
 * Scoped guards so every return path releases the window, the card's lock
 * or the input file mapping it took.
 */
#ifndef RUK_GUARDS_H
#define RUK_GUARDS_H

#include <sys/mman.h>
#include "ruklib.h"

namespace ruk_internal {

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

/*
 * The card's lock for one operation, released on every return path; inside
 * an outer hold of the same descriptor it is a no-op that always holds.
 */
struct card_lock_guard {
	int fd;
	bool locked;

	explicit card_lock_guard(int devfd) : fd(devfd), locked(ruk_lock_card(devfd) == 0) {}
	card_lock_guard(const card_lock_guard &) = delete;
	card_lock_guard &operator=(const card_lock_guard &) = delete;
	~card_lock_guard()
	{
		if (locked)
			ruk_unlock_card(fd);
	}
	bool held() const { return locked; }
};

/* An input file mapped for one operation. */
struct mapped_file {
	int fd = -1;
	void *data = nullptr;
	int size = 0;

	mapped_file() = default;
	mapped_file(const mapped_file &) = delete;
	mapped_file &operator=(const mapped_file &) = delete;
	~mapped_file()
	{
		if (data)
			ruk_unmap_file(fd, data, size);
	}
	int map(const char *file) { return ruk_map_file(file, &fd, &data, &size); }
};

}  // namespace ruk_internal

#endif /* RUK_GUARDS_H */
