/*
 * ruklib: the device library shared by the Ruk card tools. A function that
 * works on a card takes its open descriptor first and only borrows it. The
 * library prints and reads nothing itself: its messages and questions go
 * to sinks the caller may set (ruk_set_log_fn, ruk_set_ask_fn, at the end).
 *
 * Results: every call that can fail returns 0 on success, or a documented
 * non-negative count or result code (a byte count, "1: the card already has
 * this version"); on failure it returns a negative errno value (-EIO, -ETIME
 * for a card another program keeps busy, -EINVAL for bad input, ...) and
 * leaves errno set to the same, positive, value, so perror() and
 * strerror(errno) tell the reason as well. No call signals failure any
 * other way (no -1 with errno, no short count, no all-ones value); values
 * a call finds are handed back through pointer arguments. Calls that cannot
 * fail (text formatting, computations on records) say so.
 */
#ifndef RUKLIB_H
#define RUKLIB_H

#include <stdint.h>
#include <sys/types.h>
#include "package.h"
#include "ruk_ioctl.h"
#include "tv_common.h"
#include "tv_types.h"

/*
 * Opening a card's node. Only a character device whose device number the
 * kernel names as a card's ("tvruk" and its number, from
 * /sys/dev/char/MAJOR:MINOR/uevent) is opened, read/write and close-on-exec,
 * so nothing else (/dev/zero, a terminal, a file) is ever sent a request or
 * mapped; the opened descriptor is judged again. 0 stores the descriptor in
 * *fd; a failure gives the failed call's negated errno for NO_STAT (stat),
 * NO_OPEN (open) and NO_FSTAT (fstat), and -ENODEV for a path that is no
 * card (NOT_CHR, NOT_CARD). *node (when node is not NULL) says which step
 * decided, RUK_NODE_CARD on success. Prints nothing.
 */
enum ruk_node_result {
	RUK_NODE_CARD = 0,
	RUK_NODE_NO_STAT = -1,
	RUK_NODE_NOT_CHR = -2,
	RUK_NODE_NOT_CARD = -3,
	RUK_NODE_NO_OPEN = -4,
	RUK_NODE_NO_FSTAT = -5,
};
int ruk_open_card(const char *path, int *fd, int *node);

/*
 * Card windows. ruk_map_window maps one of the three windows shared and
 * read/write into *window (NULL on failure); ruk_unmap_window releases it
 * with the same length. ruk_reg_read32 and pcie_memcpy cannot fail.
 */
int ruk_map_window(int fd, u32_t offset, u32_t length, void **window);
int ruk_unmap_window(void *window, u32_t length);
u32_t ruk_reg_read32(const void *reg_window, u32_t offset);
void ruk_pcie_memcpy(u8_t *dst, u8_t *src, u32_t size);

/*
 * The card's lock, held by whatever uses the flash window or consumes
 * events, so that two programs never interleave on one card. Locks nest per
 * descriptor number; only the outermost unlock releases, so release every
 * hold before closing the descriptor (closing releases the card, but not
 * the count). ruk_lock_card waits up to RUK_LOCK_WAIT_MS for a card another
 * program holds, then gives -ETIME (busy); any other failure gives flock's
 * negated errno, or -ENOLCK when too many descriptors are held at once.
 * ruk_unlock_card leaves errno alone unless the release itself fails.
 * Neither prints anything.
 */
#define RUK_LOCK_WAIT_MS 5000
int ruk_lock_card(int fd);
/* The same with a wait of WAIT_MS (0 or less: one try), for a caller that
 * must bound several cards' waits together. */
int ruk_lock_card_within(int fd, long wait_ms);
int ruk_unlock_card(int fd);

/*
 * Typed driver requests: every request a program sends to a card goes
 * through one of these. Each gives 0 on success (or the count it names),
 * else a negative errno with errno left set to the same; -ETIME means the
 * card is busy: another program keeps it (the library's lock or the
 * driver's), or the firmware did not answer in time. Arguments the driver
 * could not be given whole are refused (-EINVAL, -EFBIG) before any
 * request. The operations marked "alone" take the card's lock around the
 * request themselves (nesting inside a caller's hold) and give -ETIME,
 * with nothing sent, when another program keeps the card past
 * RUK_LOCK_WAIT_MS. Nothing here prints.
 */
#define RUK_BUSY_TEXT "Device is busy. Please try later"

/* Resets, alone: a restarting firmware reads its record and slot from flash. */
int ruk_fw_reset(int fd);
int ruk_hard_reset(int fd);

/* Backup, restore and the data state. */
int ruk_backup(int fd);
int ruk_restore(int fd);
int ruk_clear_error(int fd);
int ruk_get_backup_stats(int fd, backup_stats_t *stats);
/* The raw status word behind ruk_get_status, and the data validity word. */
int ruk_get_status_word(int fd, u64_t *word);
int ruk_get_data_validity(int fd, u64_t *word);
/*
 * The failed DRAM blocks of the last backup or restore into blocks (room
 * for max_blocks): their number, the list ending at the driver's all-zero
 * entry or at max_blocks.
 */
int ruk_get_err_blocks(int fd, err_block_t *blocks, u32_t max_blocks);
/* The driver's kernel IO test: at least one request of at least one byte. */
int ruk_run_io_test(int fd, const ruk_iotest_t *test);

/* The SSD. ruk_send_ssd_fw hands an image to the card as it is, alone. */
int ruk_ssd_format(int fd);
int ruk_ssd_trim(int fd);
int ruk_ssd_identify(int fd, ata_identify_data_t *id);
int ruk_send_ssd_fw(int fd, const void *image, size_t size);

/*
 * The EEPROM: reading needs room for RUK_EEPROM_SIZE bytes; a write of up
 * to RUK_EEPROM_SIZE bytes is alone.
 */
int ruk_eeprom_read(int fd, void *buf, size_t size);
int ruk_eeprom_write(int fd, const void *data, size_t size);

/*
 * The supercap and its charger. A charger transaction moves 0, 1 or 2
 * bytes; the ADC has RUK_SCAP_ADC_CHANNELS channels, read in mV; the
 * health measurement starts in mode 0 (offline) or 1 (online).
 */
#define RUK_SCAP_ADC_CHANNELS 8u
int ruk_chrgr_read(int fd, u8_t cmd, u8_t nr_bytes, u16_t *data);
int ruk_chrgr_write(int fd, u8_t cmd, u8_t nr_bytes, u16_t data);
int ruk_set_scap_vol(int fd, u32_t mv);
int ruk_get_scap_vol(int fd, scap_vol_t *vol);
int ruk_read_scap_adc(int fd, u32_t channel, u32_t *mv);
int ruk_start_scap_hchk(int fd, u32_t mode);

/*
 * The driver and the card's controls. Register addresses are judged by the
 * driver. The two texts are written NUL-terminated into text, which needs
 * room for the driver's buffer and its terminator (RUK_DMA_DUMP_LEN + 1,
 * RUK_FW_VER_BUF_LEN + 1). DDR voltage selectors are 0 to 3, error numbers
 * RUK_INJE_SCAP_DISCONNECT to RUK_INJE_INV_DATA.
 */
int ruk_get_drv_version(int fd, ruk_drv_version_t *version);
int ruk_reg_read(int fd, u32_t addr, u32_t *value);
int ruk_reg_write(int fd, u32_t addr, u32_t value);
int ruk_dma_dump_text(int fd, char *text, size_t size);
int ruk_fw_version_text(int fd, char *text, size_t size);
int ruk_set_forced_ecc(int fd, int on, u8_t ecc);
int ruk_select_ddr_vol(int fd, u32_t selector);
int ruk_inject_error(int fd, u32_t error_nr);

/* Device queries and controls. */
int ruk_get_dev_count(int fd, uint32_t *count);
int ruk_wait_on_alerts(int fd, uint32_t *dev_map, uint32_t *alert_cause, uint32_t msec);
int ruk_get_dev_alert(int fd, uint32_t *alert_cause);
int ruk_clear_dev_alert(int fd, uint32_t alert_cause);
int ruk_get_info(int fd, ruk_info_t *info);
int ruk_get_status(int fd, ruk_status_t *status);
int ruk_ping(int fd);
int ruk_read_thermal_log(int fd, ruk_temprec_t *trecords, uint32_t *nr_records);
int ruk_clear_thermal_log(int fd, uint32_t nr_records);
int ruk_set_attr(int fd, uint32_t attr_key, u32_t attr_value);
int ruk_get_attr(int fd, uint32_t attr_key, u32_t *attr_value);
int ruk_nvsram_dump(int fd, u8_t *buffer, u32_t bufsize);

/*
 * Parallel flash through the flash window; offsets are flash byte offsets
 * and must be multiples of the 64 KiB sector (else -EINVAL). ruk_pflash_read
 * returns size when every byte was copied; a sector selection that fails
 * part way is a failure. A chip that does not take or keep the bytes gives
 * -EIO.
 */
int ruk_pflash_write_byte(char *addr, u32_t offset, char byte, char *written);
ssize_t ruk_pflash_read(int fd, char *buf, size_t size, off_t offset);
int ruk_pflash_program(int fd, const char *bufr, size_t size, off_t offset);
int ruk_pflash_program_file(int fd, const char *file, off_t offset);

/*
 * Input files, mapped read-only and private; an empty file cannot be
 * mapped, and a file that is not a regular one gives -EINVAL.
 */
int ruk_map_file(const char *file, int *filefd, void **map, int *size);
int ruk_unmap_file(int filefd, void *map, int size);

/*
 * Vital product data and board identification. ruk_vpd_print and
 * ruk_vpd_v2_print give 0 when they printed the record, the negated errno
 * when it could not be read (after "Unable to read vpd information, ret
 * N."), and ruk_vpd_v2_print RUK_VPD_NOT_PROGRAMMED for a card without a
 * version-2 record (after "VPD not programmed"). ruk_read_board_id gives 0
 * with the revision, RUK_BOARD_UNKNOWN when the board data was read and
 * names no revision, and the negated errno when it could not be read
 * (-ETIME for a card another program keeps); ruk_get_board_id gives
 * -ENODATA in place of RUK_BOARD_UNKNOWN. ruk_request_boardid gives
 * -ECANCELED when the operator picks no board; ruk_prog_vpd -EINVAL for an
 * argument it refuses. vpd_print and vpd_v2_print cannot fail.
 */
#define RUK_VPD_NOT_PROGRAMMED 1
#define RUK_BOARD_UNKNOWN 1
int ruk_read_serial_number(int fd, char *serial_num);
void ruk_vpd_record_print(pelmora_vpd_t *vpd);
void ruk_vpd_v2_record_print(ruk_vpd_t *vpd);
int ruk_vpd_print(int fd);
int ruk_vpd_v2_print(int fd);
int ruk_get_board_id(int fd, int *major, int *minor);
int ruk_read_board_id(int fd, int *major, int *minor);
int ruk_request_boardid(int *major, int *minor);
int ruk_convert_vpd(int fd);
int ruk_prog_vpd(int fd, int argc, char **argv);

/*
 * Updates from files. Each returns 0 when applied, 1 when the card already
 * has the version (where versions are compared), the negated errno on
 * failure (-EINVAL for a file or package the checks refuse, -ETIME for a
 * busy card); the package update returns the number of images applied.
 * force only matters there.
 */
int ruk_update_firmware(int fd, char *filename, int force);
int ruk_update_uboot(int fd, char *filename, int force);
int ruk_update_ddr_cfg(int fd, char *filename, int force);
int ruk_update_eeprom(int fd, char *filename, int force);
int ruk_update_ssdfw(int fd, char *filename, int force);
int ruk_update_package(int fd, char *filename, int force);

/*
 * A package plan: what ruk_update_package would do to a card, found with
 * the update's own checks and version comparisons and without writing
 * anything. Each image is applied (RUK_PLAN_APPLY), skipped because the card
 * has its version (RUK_PLAN_CURRENT), or skipped because an earlier run
 * wrote it and it runs after the next firmware reset
 * (RUK_PLAN_RESET_PENDING). changes is the count the update would return.
 * record_repair says the update would also rewrite a firmware record copy
 * an interrupted write left behind, which it does even with no image to
 * apply. An image is older when both versions order: numbers compare as
 * numbers, and texts with the same words before their first digit by
 * their dotted numbers ("RUK-FW 2.4.1" before "RUK-FW 2.5.0"); versions
 * that do not order are not older.
 */
enum { RUK_PLAN_APPLY = 0, RUK_PLAN_CURRENT = 1, RUK_PLAN_RESET_PENDING = 2 };

typedef struct ruk_plan_image {
	u32_t type;                    /* FTYPE_* */
	char version[FW_VER_LEN + 1];  /* the package's */
	char card[FW_VER_LEN + 1];     /* the card's, as the update compares it */
	int action;                    /* RUK_PLAN_* */
	int older;                     /* 1: the package's version is older than the card's */
} ruk_plan_image_t;

typedef struct ruk_pkg_plan {
	/* The package. */
	char pkg_ver[PKG_TEXT_LEN + 1];
	u8_t pkg_boards[PKG_MATRIX_LEN];  /* bit minor of byte major - 1 */
	int interruptible;                 /* 0: the update asks before it starts */
	/* The card, when one was asked. */
	int busy;                          /* another program kept the card's lock */
	int board_known;                   /* 0: the update would ask the operator */
	int board_major, board_minor;
	int compatible;
	char card_pkg_ver[FW_VER_LEN + 1];  /* the firmware record's */
	int record_repair;
	ruk_plan_image_t image[PKG_NR_IMAGES];
	int changes;
} ruk_pkg_plan_t;

/*
 * Fills plan for the package in filename and the card fd (fd < 0: the
 * package alone). 0, or the negated errno after the messages the update
 * would print for the same fault (a bad package: -EINVAL; a card that does
 * not answer, a firmware record that cannot be read; "Device is busy.
 * Please try later" with busy set: -ETIME). A package for another board is
 * planned, with compatible 0.
 */
int ruk_plan_package(int fd, const char *filename, ruk_pkg_plan_t *plan);
/*
 * The package and boot loader versions the firmware record keeps, as an
 * update would read them (a copy left invalid by an interrupted write is
 * read from the other), into buffers of FW_VER_LEN + 1 bytes. 0;
 * RUK_RECORD_INVALID when the record was read and no copy is valid; the
 * negated errno when it cannot be read. Takes the card's lock; call it
 * with the lock held to bound the wait.
 */
#define RUK_RECORD_INVALID 1
int ruk_get_rec_versions(int fd, char *pkg_ver, char *uboot_ver);
/*
 * Firmware waiting for a reset: 1 when the firmware record's newest entry
 * names a firmware other than the one the card runs (an update wrote it;
 * it starts at the next firmware reset), its version in waiting (FW_VER_LEN
 * + 1 bytes); 0 when none waits or no record copy is valid, waiting empty.
 * running is the version the card runs (r_fw_ver of a ruk_get_info just
 * made), or NULL to ask the card. The negated errno when the card does not
 * answer or its record cannot be read. Takes the card's lock; call it with
 * the lock held to bound the wait.
 */
int ruk_get_reset_pending(int fd, const char *running, char *waiting);

/*
 * The card's memory through the driver's IO request. ruk_read and
 * ruk_async_write_vec return count on success; an asynchronous write's
 * buffers belong to the driver until its ID has completed.
 * ruk_get_completed_id stores the newest completed ID in *id.
 */
ssize_t ruk_read(int fd, void *buf, size_t count, off_t offset);
ssize_t ruk_async_write_vec(int fd, ruk_iotype_t type, struct iovec *iovs, int num_vec,
			    size_t count, off_t offset, uint64_t *nv_id);
int ruk_get_completed_id(int fd, uint64_t *id);
int ruk_wait_on_completion(int fd, uint64_t io_id);

/*
 * Builds the 512 KiB raw flash image from a boot loader and a firmware
 * file; an input too large for its part of the image gives -EFBIG.
 */
int ruk_create_zvimg(const char *zv_uboot, const char *zv_firmware, const char *out_file);

/*
 * Reports. Each writes NUL-terminated text into the caller's buffer of
 * length bytes; a piece that does not fit is dropped and the text stays
 * terminated. ruk_snprintf returns the characters written, or 0 when the text
 * did not fit completely; it, ruk_relative_time2str (the characters
 * written) and ruk_uptime_to_str cannot fail.
 */
int ruk_snprintf(char *str, u32_t len, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
/* Days and a clock time ("1 day 02:03:04", "1 min 30 secs", "0"). */
int ruk_relative_time2str(uint32_t uptime, char *str, uint32_t len);
/* A time stamp: relative to the card's start up to ten years, else a calendar time. */
void ruk_uptime_to_str(u32_t uptime, char *str, u32_t len);
/*
 * The device report. 0 when written; the negated errno, with nothing
 * written into the buffer, when any value it shows could not be read (the
 * driver version, the board data, the device information, the status word,
 * or the backup statistics where the report shows them): the failing
 * call's message is printed. A board whose data names no revision is shown
 * as 0.0. Card texts are escaped for JSON.
 */
int ruk_print_info(int fd, char *buffer, u32_t length, u32_t verbose);
/*
 * The numbers behind the device report's texts, for programs that show
 * the same values in another form. ruk_info_serial writes the serial number
 * as the report shows it into serial (sizeof r_sn bytes, terminated).
 * ruk_capacitance_hundredths is the measured capacitance as a percentage of
 * the design value, in hundredths (0 when the card reports no design
 * value). ruk_dram_usable_kb is the DRAM left for data. A card time stamp
 * (ruk_uptime_to_str) is either a calendar time (ruk_stamp_is_calendar gives
 * 1) or seconds since the card's start; ruk_stamp_unix_time places it in
 * Unix time, the latter kind against the card's present uptime read at
 * host time now. None of these can fail. ruk_print_backup_log returns the
 * characters written.
 */
void ruk_info_serial(const ruk_info_t *info, char *serial);
u32_t ruk_capacitance_hundredths(const ruk_info_t *info);
u32_t ruk_dram_usable_kb(const ruk_info_t *info);
int ruk_stamp_is_calendar(u32_t stamp);
int64_t ruk_stamp_unix_time(u32_t stamp, u32_t uptime, int64_t now);
int ruk_print_backup_log(int fd, char *buffer, u32_t length);
/*
 * With clear, the events and the thermal log consume what the text shows,
 * holding the card's lock from the read to the clear; a clear the card
 * refuses gives the call's failure, with the text in buffer all the same.
 */
int ruk_print_events(int fd, char *buffer, u32_t length, int clear);
int ruk_print_bad_blks(int fd, char *buffer, u32_t length);
int ruk_print_thermal_log(int fd, char *buffer, u32_t length, int clear);
/*
 * The event and thermal reports without consuming anything: *nr_shown is
 * the number of events or records whose whole lines are in the text (the
 * oldest ones), the count to give ruk_clear_events or ruk_clear_thermal_log
 * once the text has been written out. Hold the card's lock from the report
 * to the clear.
 */
int ruk_report_events(int fd, char *buffer, u32_t length, uint32_t *nr_shown);
int ruk_report_thermal_log(int fd, char *buffer, u32_t length, uint32_t *nr_shown);

/*
 * The event ring in the NVSRAM: unread entries oldest first, consumed by
 * count so that entries the firmware adds meanwhile stay unread. Ring
 * pointers out of range give -EBADMSG after the library's own message
 * ("Event Log Pointers out of range! ..."), a ring placed past the NVSRAM
 * window -ERANGE.
 */
int ruk_get_nr_events(int fd, uint32_t *nr_events);
int ruk_get_events(int fd, ruk_event_t *events, uint32_t max_events, uint32_t *nr_events);
int ruk_clear_events(int fd, uint32_t nr_events);

/*
 * Messages and questions. The library never reads or writes a terminal or
 * the standard streams itself: every message goes to the log sink and every
 * question to the ask sink. The defaults (a NULL fn) give the command-line
 * behaviour: RUK_LOG_OUT text to stdout and RUK_LOG_ERR text to stderr
 * through stdio, with today's buffering; RUK_LOG_PROGRESS text (the flash
 * write's progress line, "\r" redraws and wipes) to descriptor 2 only when
 * that is a terminal; questions shown on stdout (flushed) and answered by
 * one line of stdin.
 *
 * A log sink receives text as the command line would print it, newlines
 * included; one message may come in several pieces. Progress text carries
 * no newline and is always wiped before other text: a sink that does not
 * draw on a terminal should drop it.
 *
 * An ask sink shows question (empty when the library reads past a blank
 * line of the same answer) and reads one line of answer: up to size - 1
 * bytes of it, without its newline, into answer, then a NUL. It returns
 * the line's whole length (more than size - 1: the line was cut; the line
 * may hold NUL bytes), or -1 at the end of input or on a read error.
 *
 * Both settings are process-wide and may be changed at any time from any
 * thread. The library holds a lock (one per sink, re-entrant) while it
 * calls a sink: messages never interleave, a sink needs no locking of its
 * own, and once ruk_set_log_fn or ruk_set_ask_fn returns the previous sink
 * is neither running nor called again. A sink may call the library but must
 * not wait for another thread that does, and an ask sink must not log nor a
 * log sink lead to a question (the two locks would meet in opposite order).
 */
enum ruk_log_stream { RUK_LOG_OUT = 1, RUK_LOG_ERR = 2, RUK_LOG_PROGRESS = 3 };
typedef void (*ruk_log_fn)(void *ctx, int stream, const char *text);
typedef long (*ruk_ask_fn)(void *ctx, const char *question, char *answer, size_t size);
void ruk_set_log_fn(ruk_log_fn fn, void *ctx);
void ruk_set_ask_fn(ruk_ask_fn fn, void *ctx);

#endif /* RUKLIB_H */
