/*
 * rukctl, the operator's control tool: the command handlers the dispatcher
 * calls (what they share is in rc_common.h). A handler gets the arguments
 * after the command word and its result becomes the exit status.
 */
#ifndef RUKCTL_H
#define RUKCTL_H

int rc_info(int argc, char **argv);
int rc_events(int argc, char **argv);
int rc_update(int argc, char **argv);
int rc_ping(int argc, char **argv);
int rc_reset(int argc, char **argv);
int rc_hardreset(int argc, char **argv);
int rc_list_errs(int argc, char **argv);
int rc_acquit(int argc, char **argv);
int rc_ssd_update_raw(int argc, char **argv);
int rc_ssd_format(int argc, char **argv);
int rc_scap_calib(int argc, char **argv);
int rc_update_eeprom_raw(int argc, char **argv);
int rc_read_eeprom(int argc, char **argv);
int rc_regdump(int argc, char **argv);
int rc_reg_rw(int argc, char **argv);
int rc_board_id(int argc, char **argv);
int rc_print_hidden(int argc, char **argv);
int rc_print_vpd(int argc, char **argv);
int rc_convert_vpd(int argc, char **argv);
int rc_prog_vpd(int argc, char **argv);
int rc_nvsram_dump(int argc, char **argv);
int rc_thermal_log(int argc, char **argv);
int rc_set_attr(int argc, char **argv);
int rc_get_attr(int argc, char **argv);

#endif /* RUKCTL_H */
