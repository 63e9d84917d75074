/*
 * Library-internal helpers: window byte access, the flash chip's command
 * set, and scoped guards so every return path releases the window, the
 * card's lock or the input file mapping it took.
 */
#ifndef RUKLIB_PRIV_H
#define RUKLIB_PRIV_H

#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <string>
#include "fw_header.h"
#include "package.h"
#include "ruklib.h"

struct window_guard {
	void *addr;
	u32_t length;

	window_guard(int fd, u32_t offset, u32_t len)
		: addr(ruk_map_window(fd, offset, len)), length(len) {}
	window_guard(const window_guard &) = delete;
	window_guard &operator=(const window_guard &) = delete;
	~window_guard()
	{
		if (ok())
			ruk_unmap_window(addr, length);
	}
	bool ok() const { return addr != MAP_FAILED; }
	u8_t *bytes() const { return static_cast<u8_t *>(addr); }
};

/*
 * The card's lock for one operation, released on every return path; inside
 * an outer hold of the same descriptor it is a no-op that always holds.
 */
struct card_lock_guard {
	int fd;
	bool locked;

	explicit card_lock_guard(int devfd) : fd(devfd), locked(ruk_lock_card(devfd) == 0) {}
	card_lock_guard(const card_lock_guard &) = delete;
	card_lock_guard &operator=(const card_lock_guard &) = delete;
	~card_lock_guard()
	{
		if (locked)
			ruk_unlock_card(fd);
	}
	bool held() const { return locked; }
};

/*
 * Whether a sysfs uevent text (KEY=value lines) gives a card's kernel name:
 * a DEVNAME of "tvruk" and digits, in a subfolder or not.
 */
bool uevent_names_card(const char *text, size_t len);

/*
 * errno as a failed call left it, put back when the messages that report
 * the failure are done, so the caller still reads the call's own.
 */
struct errno_kept {
	int err = errno;

	errno_kept() = default;
	errno_kept(const errno_kept &) = delete;
	errno_kept &operator=(const errno_kept &) = delete;
	~errno_kept() { errno = err; }
};

/*
 * errno of the failure kept (keep()) for the function's return, past the
 * releases its guards make on the way out; declare it before the guards.
 */
struct errno_at_return {
	int err = 0;
	bool kept = false;

	errno_at_return() = default;
	errno_at_return(const errno_at_return &) = delete;
	errno_at_return &operator=(const errno_at_return &) = delete;
	~errno_at_return()
	{
		if (kept)
			errno = err;
	}
	void keep()
	{
		err = errno;
		kept = true;
	}
};

/* What an update prints when another program keeps the card. */
int update_card_busy(void);

/* Flash window byte access; nothing else dereferences a window pointer. */
u8_t flash_rd(const char *addr);
void flash_wr(char *addr, u8_t value);
void flash_memcpy(u8_t *dst, u8_t *src, u32_t size);

/* Erase unit and window selection unit of the parallel flash. */
#define RUK_FLASH_SECTOR_SIZE 65536u
/*
 * Size of the card's NOR flash: 8 MiB, the smallest chip that holds the
 * flash map (the serial-number area ends at 0x700000). Component images
 * must end inside it.
 */
#define RUK_FLASH_SIZE 0x800000u

/* Command set of the byte-wide NOR flash chip. */
enum {
	CMD_ADDR1 = 0xAAA,      /* first and third unlock cycle */
	CMD_ADDR2 = 0x555,      /* second unlock cycle */
	CMD_WRITE1 = 0xAA,
	CMD_WRITE2 = 0x55,
	CMD_WRITE3 = 0xA0,      /* then the data byte at its own address */
	CMD_ERASE1 = 0xAA,
	CMD_ERASE2 = 0x55,
	CMD_ERASE3 = 0x80,
	CMD_ERASE4 = 0xAA,
	CMD_ERASE5 = 0x55,
	CMD_ERASE6 = 0x10,      /* chip erase; not issued */
	CMD_ERASE_CODE = 0x30,  /* sector erase, at the sector's own address */
	FLG_ERASE_DONE = 0xFF,  /* an erased byte */
	CMD_RESET = 0xF0,       /* back to read mode */
	CMD_GETSS_CODE = 0x90,  /* autoselect; not issued */
	CMD_GETSS_CHIP = 2,
	CMD_REG = 0xAA,         /* CFI query constants; not issued */
	CMD_CFG = 0x98,
	CMD_GET_SZ = 0x4E,
	CMD_ERASE_REGION_CNT = 0x58,
	CMD_EBA_INDEX1 = 0x5A,
	CMD_EBA_SEC_SZ1 = 0x5E,
	CMD_CHK_SEC_SZ = 0x5E,
};

/* Status bits while the chip is busy: DQ6 toggles, DQ5 flags a time-out. */
#define FLG_TOGGLE 0x40u
#define FLG_TIMEOUT 0x20u

/*
 * Progress of one image being written into flash (ruk_progress.cpp): a line
 * through the log sink (RUK_LOG_PROGRESS; the default draws it only on a
 * terminal stderr), once the image has taken a second, rewritten in place
 * and wiped when the image ends or fails; times are monotonic milliseconds.
 */
struct flash_progress {
	const char *what;  /* the image, as the line names it */
	u64_t total;       /* its bytes */
	u64_t base;        /* bytes before the sector being written */
	u64_t start_ms;    /* when the image began */
	u64_t drawn_ms;    /* when the line was last drawn */
	size_t width;      /* characters of the line on screen */
	bool drawn;        /* the line is on screen now */
};

u64_t progress_now_ms(void);
void progress_begin(flash_progress *p, const char *what, u64_t total, u64_t now_ms);
void progress_show(flash_progress *p, u64_t done, u64_t now_ms);
void progress_erase(flash_progress *p);
void progress_end(flash_progress *p);
/* Wipes the line of the image being written, if drawn: before any message. */
void progress_hide(void);
/* Bytes written so far into the image's current sector. */
void progress_in_sector(u64_t written);

/* One image's progress, wiped on every return path. */
struct progress_guard {
	flash_progress p;

	progress_guard(const char *what, u64_t total)
	{
		progress_begin(&p, what, total, progress_now_ms());
	}
	progress_guard(const progress_guard &) = delete;
	progress_guard &operator=(const progress_guard &) = delete;
	~progress_guard() { progress_end(&p); }
	void sector(u64_t done) { p.base = done; }
	void show(u64_t done) { progress_show(&p, done, progress_now_ms()); }
};

/* An image written into flash, its progress shown under the name what. */
size_t pflash_program_image(int fd, const char *what, const char *bufr, size_t size, off_t offset);

int ruk_pflash_sector_size(char *addr, u32_t offset);
int tvf_check_status(char *addr);
int ruk_map_flash(int devfd, char **addr, u32_t offset);
void ruk_unmap_flash(char *addr);
ssize_t ruk_pflash_write_sect(int fd, const char *buf, size_t count, off_t offset);
int ruk_pflash_erase_sector(int fd, off_t offset);
int ruk_pflash_write_at(int fd, off_t offset, u32_t win_off, const char *buf, u32_t count);

/*
 * Package and image checks. len is the number of mapped bytes from the
 * header to the end of the file; nothing past it is read.
 */
int pkg_hdr_sanity_check(const pkg_hdr_t *pkg, size_t len);
size_t pkg_image_room(const pkg_hdr_t *pkg, int index, size_t len);
fw_hdr_t *pkg_get_image(const pkg_hdr_t *pkg, int index);
int fw_hdr_sanity_check(const fw_hdr_t *hdr, size_t len);
u8_t *fw_hdr_get_file(const fw_hdr_t *file_hdr);
const char *fw_hdr_tostr(int hdr_type);
void ruk_dump_pkg_header(const pkg_hdr_t *hdr);
void ruk_dump_fw_header(const fw_hdr_t *hdr);

/* VPD records in flash. */
int ruk_read_vpd(int fd, pelmora_vpd_t *vpd);
int ruk_read_vpd_v2(int fd, ruk_vpd_t *vpd);
int ruk_write_vpd_v2(int fd, ruk_vpd_t *vpd);
int ruk_read_serial_number_raw(int fd, char *serial_num);
void ruk_filter_serial_number(char *serial_num);
int ruk_vpd_is_valid(pelmora_vpd_t *vpd);
int ruk_vpd_v2_is_valid(ruk_vpd_t *vpd);
u32_t vpd_calc_checksum(pelmora_vpd_t *vpd);
u32_t vpd_v2_calc_checksum(ruk_vpd_t *vpd);

/* Fields a prog_vpd argument can set. */
typedef enum ruk_vpd_field {
	RUK_VPD_FIELD_INVALID = -1,
	RUK_VPD_FIELD_SN = 0,
	RUK_VPD_FIELD_PN = 1,
	RUK_VPD_FIELD_WWN = 2,
	RUK_VPD_FIELD_BOARDV = 3,
	RUK_VPD_FIELD_BN = 4,
	RUK_VPD_FIELD_MAX = 5,
} ruk_vpd_field_t;

void ruk_vpd_set_constants(ruk_vpd_t *vpd);
void vpd_v1_to_v2(ruk_vpd_t *vpd_v2, pelmora_vpd_t *vpd);
void get_dflt_vpd_v2(ruk_vpd_t *vpd, char *sn, u32_t major, u32_t minor);
int get_batch_nr(char *serial_nr, char *batch);
ruk_vpd_field_t vpd_get_arg(char *arg);
int vpd_program_field(ruk_vpd_t *vpd, ruk_vpd_field_t field, char *value);

/* Firmware record states. */
enum {
	FW_REC_OK = 0,
	FW_REC_BOTH_INVALID = 1,
	FW_REC_MISMATCH = 2,
	FW_REC_0_INVALID = 3,
	FW_REC_1_INVALID = 4,
	FW_REC_0_READ_ERR = 5,
	FW_REC_1_READ_ERR = 6,
};

int read_fw_rec(int fd, FW_REC *fw, u32_t start);
int check_fw_rec(const FW_REC *fw);
int get_fw_rec_state(int fd, FW_REC *fw_rec, int rec_cnt);
int update_fw_rec(int devfd, const FW_REC *fw, u32_t start);
void build_default_fw_rec(FW_REC *fw_rec, int cnt);
int get_free_fw_ent_id(const FW_REC *fw);
u32_t get_free_fw_addr(const FW_REC *fw);
void switch_fw_entry(FW_REC *fw_rec, int cnt);
/*
 * The entry of element 0 a new firmware image fills: 0 when entry 0 is
 * free or was written but never ran (the firmware that runs, entry 1,
 * stays), else 1, which the switch then makes entry 0. running is the
 * version the card runs, or null when the card did not tell.
 */
int fw_ent_for_update(const FW_REC *fw, const fw_hdr_t *img, const char *running);
int normal_fw_update(int fd, const fw_hdr_t *image, int fsize, FW_REC *fw_rec, int cnt,
		     const char *running);
/*
 * A repair in memory: for a record in state with one copy invalid or the
 * two unequal, puts the winning copy's contents into the other element and
 * gives the copy to write back (0 or 1); -1 (nothing changed) otherwise.
 */
int fw_rec_settle(FW_REC *fw_rec, int state);
int repair_fw_rec(int fd, FW_REC *fw_rec, int state);
int prepare_fw_rec_for_version(int fd, FW_REC *fw_rec);
int write_fw_rec_copies(int fd, const FW_REC *fw_rec, int *failed);
int set_fw_rec_version(int fd, FW_REC *fw_rec, size_t field_off, const char *ver, int *failed);
int fw_image_fits_slot(const fw_hdr_t *hdr);
/*
 * The header check every image operation starts with: 0, or -1 after the
 * check's own message and "Error in checking package checksum".
 */
int image_header_ok(const fw_hdr_t *hdr, size_t len);
/*
 * Whether the firmware record's newest entry (copy 0, valid) already names
 * this image: written by an earlier run, waiting for the reset that starts
 * it. Reads flash; prints only what a failed flash read prints.
 */
bool fw_waiting_for_reset(int fd, const fw_hdr_t *hdr);
/* The same question asked of a copy of the record already read. */
bool fw_rec_names_image(const FW_REC *rec, const fw_hdr_t *hdr);
/*
 * Whether the card already has this image's version, the one comparison
 * every update and the package plan make: the boot loader against the
 * firmware record (rec), the others against the device information (info).
 * Without the one it needs, an image is never current.
 */
bool image_is_current(const fw_hdr_t *hdr, const ruk_info_t *info, const FW_REC *rec);
/* The card's version of a component of this type as text, for reports. */
void card_version_text(u32_t type, const ruk_info_t *info, const FW_REC *rec, char *out, size_t len);
/*
 * Whether a boot loader or DDR configuration image may be programmed where
 * it says: from the start of a sector, inside the flash, clear of the
 * firmware slots, the records and the VPD and serial-number sectors. 1 or
 * 0 after a message on standard error.
 */
int flash_image_region_ok(const fw_hdr_t *hdr);
/*
 * Whether a file given for one component holds a sound image of that type:
 * 1; -1 after the header check's messages; 0 after "Not a ... image".
 */
int image_type_is(const fw_hdr_t *hdr, size_t len, u32_t type);
/* Whether an EEPROM image fits the EEPROM; 1, or 0 after a message. */
int eeprom_image_fits(const fw_hdr_t *hdr);
/* The flash bytes [first, end) an image of a flash component takes. */
void flash_image_region(const fw_hdr_t *hdr, u64_t *first, u64_t *end);
/*
 * The whole package checked before anything is written: every image's
 * header, type, size and region, image list entries that overlap, more
 * than one firmware image, flash images whose regions overlap. 0, or -1 after the messages; *must_not_interrupt
 * tells whether an image asks not to be interrupted.
 */
int pkg_check_whole(const pkg_hdr_t *pkg, size_t len, bool *must_not_interrupt);

/*
 * Image operations: len is the number of mapped bytes from the header on;
 * info is the card's device information, or null for no version check.
 * Results: 0 applied, 1 already current, -1 failed.
 */
int ruk_update_fw_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info);
int ruk_update_uboot_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info);
int ruk_update_ddr_cfg_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info);
int ruk_update_eeprom_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info);
int ruk_update_ssdfw_image(int fd, const fw_hdr_t *file_hdr, size_t len, const ruk_info_t *info);
int ruk_pkg_verify_interruptible(const pkg_hdr_t *pkg, size_t len, int force);
int ruk_pkg_compatibility_check(int fd, const pkg_hdr_t *pkg);
/* Whether the package's support matrix names board revision major.minor. */
bool pkg_supports_board(const pkg_hdr_t *pkg, int major, int minor);
int ruk_update_package_rec(int fd, const pkg_hdr_t *pkg);

/*
 * The board question (ruk_board_question.cpp), asked when the card cannot
 * tell its revision: the list, then one answer through the ask sink. Selection
 * i + 1 is choices[i]. none_text is listed after the choices (nullptr: no
 * such line); refusal is printed when the answer picks no board (a number
 * outside the list, or no answer at all; nullptr: nothing is printed). An
 * answer that is not a whole number gets "Not a board number: %s". 0 with
 * the revision stored, or -1 with nothing stored. Messages go to RUK_LOG_OUT.
 */
struct board_choice {
	const char *text;
	int major;
	int minor;
};
struct board_question {
	const board_choice *choices;
	size_t nr_choices;
	const char *none_text;
	const char *refusal;
};
int ask_board(const board_question *q, int *major, int *minor);

/* An input file mapped for one operation. */
struct mapped_file {
	int fd = -1;
	void *data = nullptr;
	int size = 0;

	mapped_file() = default;
	mapped_file(const mapped_file &) = delete;
	mapped_file &operator=(const mapped_file &) = delete;
	~mapped_file()
	{
		if (data)
			ruk_unmap_file(fd, data, size);
	}
	int map(const char *file) { return ruk_map_file(file, &fd, &data, &size); }
};

/* Report pieces. report_buf is a report under construction. */
struct report_buf {
	char *buffer;
	u32_t length;
	u32_t count;  /* characters written; always below length */

	char *tail() const { return buffer + count; }
	u32_t room() const { return length - count; }
};

/*
 * Card text (up to a NUL or max_len bytes) as the inside of a JSON string:
 * quote, backslash and control characters escaped, bytes that are not
 * UTF-8 replaced by U+FFFD (ruk_json_text.cpp).
 */
std::string json_text(const char *bytes, size_t max_len);

int rk_vsnprintf(char *str, u32_t len, const char *fmt, va_list ap)
	__attribute__((format(printf, 3, 0)));
void report_add(report_buf *r, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/*
 * Fixed texts are looked up through this: an index past the table gives
 * the placeholder instead of a read past the end.
 */
template <size_t N>
constexpr const char *text_at(const char *const (&table)[N], u32_t index,
			      const char *placeholder = "Unknown")
{
	return index < N ? table[index] : placeholder;
}

/* Room for one time or period text. */
#define RUK_TIME_TEXT_LEN 256u
/* Working buffers of the event, error-block and thermal reports, in bytes. */
#define RUK_EVENT_BUF_LEN 32768u
#define RUK_ERRBLK_BUF_LEN 8192u
#define RUK_THERMAL_BUF_LEN (RUK_THERMAL_MAX_RECS * sizeof(ruk_temprec_t))

int rel_time2str(u32_t t, char *str, u32_t len, const char *singular, const char *plural);
u32_t print_status_bit(char *buffer, u32_t length, u32_t flags, u32_t bit, const char *str,
		       const char *true_state, const char *false_state);
u32_t print_status_flags(char *buffer, u32_t length, u32_t flags);
void rc_check_sn(char *sn, u32_t size);
void epoch_to_str(u32_t uptime, char *str, u32_t len);
u32_t print_time_digits(char *str, u32_t len, u32_t digit, char sep, u32_t *leading_zero,
			u32_t yr);
u32_t print_scap_health(char *buffer, u32_t length, u32_t life);
u32_t print_event(char *buffer, u32_t length, ruk_event_t *event);
u32_t print_event_data(char *str, u32_t len, u32_t event, u32_t data);
u32_t print_thermal_rec(char *buffer, u32_t length, ruk_temprec_t *record);

/*
 * Copies size bytes at offset of a mapped window of win_len bytes, one byte
 * at a time; false, with nothing copied, when the range is not inside it.
 */
bool ruk_window_copy(u8_t *dst, void *window, u32_t win_len, u64_t offset, u64_t size);

#endif /* RUKLIB_PRIV_H */
