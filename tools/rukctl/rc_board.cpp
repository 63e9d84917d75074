/*
 * rukctl's board-data commands: the board revision, the VPD printouts, and
 * writing a version-2 VPD record converted from older data or programmed
 * from five field=value words. The work is the library's; these handlers
 * hold the card for the whole command (a printout of both records is one
 * view, a conversion reads and writes), pick the call and pass its result
 * on. A card another program keeps gets the busy text and -1.
 */
#include <stdio.h>
#include <string.h>
#include "common/card_hold.h"
#include "rc_common.h"
#include "ruklib.h"
#include "rukctl.h"

int rc_board_id(int, char **)
{
	card_hold hold(g_devfd);
	if (!hold.held)
		return -1;
	int major = 0, minor = 0;
	if (ruk_get_board_id(g_devfd, &major, &minor) != 0) {
		printf("Unable to determine board ID\n");
		return -1;
	}
	printf("%d.%d\n", major, minor);
	return 0;
}

/*
 * Prints the version-2 record; with "old", the version-1 record first. Any
 * other word is refused rather than ignored: "vpd new" or "vpd OLD" asked
 * for something this command does not print. A card without a version-2
 * record says so and is not a failure; a record that could not be read is,
 * and ends the command at once.
 */
int rc_print_vpd(int argc, char **argv)
{
	if (argc == 1 && strcmp(argv[0], "old") != 0) {
		fprintf(stderr, "Unknown option '%s'\n", argv[0]);
		return -1;
	}
	card_hold hold(g_devfd);
	if (!hold.held)
		return -1;
	if (argc == 1) {
		if (ruk_vpd_print(g_devfd) != 0)
			return -1;
		printf("---------------------------------------------------\n");
	}
	return ruk_vpd_v2_print(g_devfd) < 0 ? -1 : 0;
}

int rc_convert_vpd(int, char **)
{
	card_hold hold(g_devfd);
	if (!hold.held)
		return -1;
	return shown_result(ruk_convert_vpd(g_devfd));
}

int rc_prog_vpd(int argc, char **argv)
{
	if (argc != 5)
		return -1;
	card_hold hold(g_devfd);
	if (!hold.held)
		return -1;
	return shown_result(ruk_prog_vpd(g_devfd, argc, argv));
}
