/* rukctl's shared state and helpers (rc_common.h). */
#include <errno.h>
#include "common/req_failure.h"
#include "rc_common.h"

int g_devfd = -1;
char *g_dev_fname;

int request_failed(int err, const char *err_str)
{
	return report_failure(err, {err_str, "ioctl", false, true});
}

void print_cmd_error(const char *err_str)
{
	/* A failure without a system reason has nothing to tell, nor one
	   the library explained itself (EBADMSG). */
	int err = errno_failure();
	if (err != 0 && err != -EBADMSG)
		request_failed(err, err_str);
}
