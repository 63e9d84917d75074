/*
 * Size arguments of the kernel IO test: decimal digits with an optional
 * lower-case suffix k, m or g (binary multiples), or h to read the whole
 * argument again as hexadecimal.
 */
#ifndef RUKDIAG_SIZE_ARG_H
#define RUKDIAG_SIZE_ARG_H

#include "tv_types.h"

/* The byte count; text without leading digits reads as 0. */
u64_t get_bytes(const char *str);

#endif /* RUKDIAG_SIZE_ARG_H */
