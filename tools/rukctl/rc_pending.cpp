/*
 * Commands that keep their row in the table (the usage listing shows them)
 * but whose handlers this build does not carry yet: each says so on standard
 * error and fails.
 */
#include <stdio.h>
#include "rukctl.h"

static int not_built(const char *cmd)
{
	fprintf(stderr, "Command '%s' is not available in this build\n", cmd);
	return -1;
}

int rc_info(int, char **) { return not_built("info"); }
int rc_events(int, char **) { return not_built("events"); }
int rc_update(int, char **) { return not_built("update"); }
int rc_list_errs(int, char **) { return not_built("list_errors"); }
int rc_ssd_update_raw(int, char **) { return not_built("update_ssd"); }
int rc_scap_calib(int, char **) { return not_built("scap_calib"); }
int rc_update_eeprom_raw(int, char **) { return not_built("update_eeprom"); }
int rc_read_eeprom(int, char **) { return not_built("read_eeprom"); }
int rc_thermal_log(int, char **) { return not_built("tlog"); }
int rc_set_attr(int, char **) { return not_built("setattr"); }
int rc_get_attr(int, char **) { return not_built("getattr"); }
