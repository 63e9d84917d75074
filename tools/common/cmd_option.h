/*
 * One row of a command table, shared by the programs that dispatch long and
 * short command words (rukctl, ruknvrst). The usage listing, the hidden
 * listing and the lookup are all generated from the rows.
 */
#ifndef CMD_OPTION_H
#define CMD_OPTION_H

#include "tv_types.h"

typedef struct cmd_option {
	const char *long_cmd;
	const char *short_cmd;
	const char *desc;
	const char *usage;
	int (*do_cmd)(int argc, char **argv);
	u32_t min_args;  /* arguments after the command word */
	u32_t max_args;
	int cmd_hidden;  /* left out of the normal usage listing */
} cmd_option_t;

#endif /* CMD_OPTION_H */
