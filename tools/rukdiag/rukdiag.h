/*
 * rukdiag, the factory and engineering tool: the command handlers the
 * dispatcher calls (what they share is in rd_common.h). A handler gets the
 * open descriptor, and those that take arguments the count and vector from
 * the device path on (element 1 is the command word, 2 onward its
 * arguments). Its result is the exit status. Messages, errors included, go
 * to standard output; only the busy text of a command that finds the card
 * held by another program goes to standard error, as in the other tools.
 */
#ifndef RUKDIAG_H
#define RUKDIAG_H

#include "ruklib.h"

/* Device commands. */
int nvram_read_scap_reg(int fd, int argc, char **argv);
int nvram_backup(int fd);
int clear_backup_stats(int fd);
int nvram_dma_dump(int fd);
int forced_ecc(int fd, int argc, char **argv);
int ssd_format(int fd);
int rw_reg(int fd, int argc, char **argv);
int nvram_ping_fw(int fd);
int nvram_restore(int fd);
int nvram_get_scap_vol(int fd);
int nvram_get_fw_ver(int fd);
int dump_event_log(int fd);
int scap_calibrate_start(int fd);
int ddr_select_vol(int fd, int argc, char **argv);
int inject_error(int fd, int argc, char **argv);
/*
 * The device report command keeps its established name, which is also the
 * tag of the info record (struct ruk_info); the record is only ever named
 * ruk_info_t, so the function hiding the tag is harmless.
 */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int ruk_info(int fd);
#pragma GCC diagnostic pop
int nvram_reset(int fd);
int ssd_trim(int fd);
int create_zv_image(char **argv, int argc);

/* Supercap charger. */
int scap_chrgr_dump(int fd, int argc, char **argv);
int scap_chrgr_set_vol(int fd, int argc, char **argv);

/* SSD. */
int ssd_identify(int fd);
int ssd_updatefw(int fd, int argc, char **argv);

/* Backup statistics, data state, readiness and the kernel IO test. */
int get_backup_stats(int fd);
int get_err_blks(int fd);
int query_data_validity(int fd);
int query_write_readiness(int fd);
int ruk_io_test(int fd, int argc, char **argv);

#endif /* RUKDIAG_H */
