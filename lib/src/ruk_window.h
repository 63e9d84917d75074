/* Byte access to mapped card windows (ruk_window.cpp). */
#ifndef RUK_WINDOW_H
#define RUK_WINDOW_H

#include "tv_types.h"

namespace ruk_internal {

/* Flash window byte access; nothing else dereferences a window pointer. */
u8_t flash_rd(const char *addr);
void flash_wr(char *addr, u8_t value);
void flash_memcpy(u8_t *dst, u8_t *src, u32_t size);

/*
 * Copies size bytes at offset of a mapped window of win_len bytes, one byte
 * at a time; false, with nothing copied, when the range is not inside it.
 */
bool ruk_window_copy(u8_t *dst, void *window, u32_t win_len, u64_t offset, u64_t size);

}  // namespace ruk_internal

#endif /* RUK_WINDOW_H */
