/* rukctl's shared state and helpers (rc_common.h). */
#include <errno.h>
#include <stdio.h>
#include "rc_common.h"

int g_devfd = -1;
char *g_dev_fname;

void print_cmd_error(const char *err_str)
{
	int err = errno;
	if (err == ETIME) {
		fprintf(stderr, "Device is busy. Please try later\n");
	} else if (err != 0 && err != EBADMSG) {  /* EBADMSG: the library said why */
		perror("ioctl");
		fprintf(stderr, "%s\n", err_str);
	}
}
