/*
 * What rukctl's command files share: the open card and the path of its
 * node, set by the dispatcher (rukctl.cpp) before a handler runs, and the
 * report of a failed driver request. The command files call only this
 * file, never back into the dispatcher.
 */
#ifndef RC_COMMON_H
#define RC_COMMON_H

#include "common/request_result.h"

extern int g_devfd;
extern char *g_dev_fname;

/* Reports a failed driver request by errno; ETIME means the card is busy. */
void print_cmd_error(const char *err_str);

#endif /* RC_COMMON_H */
