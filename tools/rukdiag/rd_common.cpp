/*
 * rukdiag's shared helpers (rd_common.h). The usage text is printed from the
 * usage rows, so a command file that refuses its arguments shows it without
 * reaching into the dispatcher.
 */
#include <stdio.h>
#include "common/req_failure.h"
#include "common/stdout_check.h"
#include "rd_common.h"

const char *exe_str = "rukdiag";

void print_usage(void)
{
	printf("Usage: %s <device file> i|b|f|e|s|d|p|v|g|c|q|z|w\n", exe_str);
	for (const diag_usage_t &u : g_usage) {
		if (u.hidden)
			continue;
		printf("%s\n", u.usage);
		if (u.usage_more)
			u.usage_more();
	}
}

void print_inject_usage(void)
{
	for (const inject_row_t &r : g_inject)
		printf("\t%u - %s\n", r.number, r.text);
}

/* The tool runs unattended in the factory: it never asks. */
int get_confirmation(const char *)
{
	return 0;
}

int driver_error(int)
{
	printf("Driver returned error: %d\n", DRIVER_FAILED);
	return -1;
}

bool output_written(void)
{
	return out_flush();
}
