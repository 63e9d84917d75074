/*
 * A flash read that keeps what it copied when a sector's selection fails:
 * the bytes copied (fewer than size, errno set, after a failed selection),
 * or -1 with errno when nothing could be read (the card's lock, the
 * window, an offset off a sector's start). The read messages show this
 * count; ruk_pflash_read gives the public result.
 */
#ifndef RUK_FLASH_READ_H
#define RUK_FLASH_READ_H

#include <stddef.h>
#include <sys/types.h>

namespace ruk_internal {

ssize_t pflash_read_part(int fd, char *buf, size_t size, off_t offset);

}  // namespace ruk_internal

#endif /* RUK_FLASH_READ_H */
