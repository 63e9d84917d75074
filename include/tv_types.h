/*
 * Fixed-width integer types used by every record that crosses between the
 * tools, the driver and the card's firmware. Kept plain C so the driver and
 * firmware builds can include it unchanged.
 */
#ifndef TV_TYPES_H
#define TV_TYPES_H

#include <stdint.h>

typedef uint8_t u8_t;
typedef uint16_t u16_t;
typedef uint32_t u32_t;
typedef uint64_t u64_t;

/* Layout checks usable from both C and C++ translation units. */
#ifdef __cplusplus
#define TV_LAYOUT_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define TV_LAYOUT_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define TV_CHECK_SIZE(type, size) \
	TV_LAYOUT_ASSERT(sizeof(type) == (size), #type " size")
#define TV_CHECK_OFF(type, field, off) \
	TV_LAYOUT_ASSERT(offsetof(type, field) == (off), #type "." #field " offset")

#endif /* TV_TYPES_H */
