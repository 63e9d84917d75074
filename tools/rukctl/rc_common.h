/*
 * What rukctl's command files share: the open card and the path of its
 * node, set by the dispatcher (rukctl.cpp) before a handler runs, and the
 * report of a failed driver request. The command files call only this
 * file, never back into the dispatcher.
 */
#ifndef RC_COMMON_H
#define RC_COMMON_H

#include "common/req_failure.h"

extern int g_devfd;
extern char *g_dev_fname;

/*
 * Reports a failed request: the busy text for a busy card, else the system's
 * text for err (a negative errno) and err_str; gives -1.
 */
int request_failed(int err, const char *err_str);
/* The same for a call that left its failure in errno; nothing without one. */
void print_cmd_error(const char *err_str);

#endif /* RC_COMMON_H */
