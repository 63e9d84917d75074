/*
 * The request log, DIR/requests.log: one line per request, in the spirit of
 * strace: NAME, the decoded argument as it stands after the request, and
 * the result, e.g.
 *   PING 0 = 0
 *   REG_RW {rw=1, reg_addr=0x1a0, reg_val=0xff} = 0
 *   GET_INFO = -1 ETIME
 *   MMAP_REGS = 0
 * Buffers are not printed; words behind a pointer print as [value]
 * (arg_log.h).
 */
#ifndef RUKSIM_REQUEST_LOG_H
#define RUKSIM_REQUEST_LOG_H

#include <string>

#include "firmware/firmware.h"

// "NAME ARGS = RESULT\n" for a result of 0 or -errno.
std::string log_line(const std::string &name, const std::string &args, int rc);
// Appends a line; the caller holds the card lock. Failure is ignored: the
// log must never change a request's result.
void log_append(const std::string &dir, const std::string &line);

#endif
