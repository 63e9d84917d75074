/* Card text made safe inside a JSON string (ruk_json_text.cpp). */
#ifndef RUK_JSON_TEXT_H
#define RUK_JSON_TEXT_H

#include <stddef.h>
#include <string>

namespace ruk_internal {

/*
 * Card text (up to a NUL or max_len bytes) as the inside of a JSON string:
 * quote, backslash and control characters escaped, bytes that are not
 * UTF-8 replaced by U+FFFD.
 */
std::string json_text(const char *bytes, size_t max_len);

}  // namespace ruk_internal

#endif /* RUK_JSON_TEXT_H */
