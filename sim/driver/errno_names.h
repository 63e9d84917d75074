/*
 * errno values by name, for `ruksim fail` and the request log.
 */
#ifndef RUKSIM_ERRNO_NAMES_H
#define RUKSIM_ERRNO_NAMES_H

#include <string>
#include <string_view>

// "ETIME" for ETIME; the number as text for a value without a name.
std::string errno_name(int err);
// A name from the table or a number from 1 to 4095; 0 when neither.
int errno_parse(std::string_view text);

#endif
