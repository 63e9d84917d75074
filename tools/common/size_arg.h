/*
 * Size arguments of rukdiag's kernel IO test and of iospeed: decimal digits with an optional
 * lower-case suffix k, m or g (binary multiples), or decimal digits and h to
 * read the digits again as hexadecimal (10h is 16). One upper-case K, M, G
 * or H at the end counts for nothing (4K is 4 bytes), as scripts have long
 * seen it. Any other text is refused.
 */
#ifndef SIZE_ARG_H
#define SIZE_ARG_H

#include "tv_types.h"

/*
 * The byte count into *bytes when str is a whole size of at most max bytes;
 * false for anything else (no digits, stray characters, a size past max).
 */
bool get_bytes(const char *str, u64_t max, u64_t *bytes);

#endif /* SIZE_ARG_H */
