/*
 * The Ruk driver interface: request codes, the driver's own records and the
 * three mmap windows of a card node. Shared with the driver, so plain C.
 * Every request is _IOWR('e', nr, size); the size belongs to the code and is
 * not necessarily what the driver transfers. The codes are pinned to their
 * 32-bit values below, the record layouts by offset and size.
 */
#ifndef RUK_IOCTL_H
#define RUK_IOCTL_H

#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include "tv_types.h"
#include "tv_common.h"

/* Windows of the device node: mmap offset and length. */
#define RUK_REG_WIN_OFF 0x000000u
/* The length equals RUK_FLASH_WIN_OFF, so the register window ends exactly where the flash window
   starts, and RUK_REG_MAX_ADDR is its last byte. */
#define RUK_REG_WIN_LEN 0x100000u
#define RUK_FLASH_WIN_OFF 0x100000u
/* At 64 KiB the window is as large as one of the flash sectors described in tv_common.h. Flash
   offsets used there, such as 0x6C0000, lie far outside it and cannot serve as offsets into this
   mapping. */
#define RUK_FLASH_WIN_LEN 0x10000u
/* The flash window ends at 0x110000, so the 64 KiB up to here belong to none of the three windows.
   Offsets given to mmap must be page multiples; all three are multiples of 64 KiB. */
#define RUK_NVSRAM_WIN_OFF 0x120000u
#define RUK_NVSRAM_WIN_LEN 0x20000u

/* Highest register byte offset a REG_RW request may name. */
#define RUK_REG_MAX_ADDR 0xFFFFFu

/* Buffer sizes the requests are given. */
#define RUK_INFO_BUF_LEN 4096u
/* RUK_IOC_DMA_DUMP encodes only the 4 bytes of a u32_t, so a buffer has to be sized from this
   constant and not from the request code. */
#define RUK_DMA_DUMP_LEN 8192u
#define RUK_FW_VER_BUF_LEN 4096u
#define RUK_EEPROM_SIZE 256u
/* A count of records, not bytes: at 8 bytes per ruk_temprec_t, the full number takes 32768 bytes. */
#define RUK_THERMAL_MAX_RECS 4096u

/* Argument of both RUK_IOC_REG_RW and RUK_IOC_READ_SCAP_REG; reg_addr is a byte offset for the
   first and an ADC channel for the second, so RUK_REG_MAX_ADDR bounds it only for the first. */
typedef struct reg_io {
	u32_t rw;        /* 0 read, 1 write */
	u32_t reg_addr;  /* byte offset in the register space, or ADC channel */
	u32_t reg_val;
} reg_io_t;

/* Shared by the SSD firmware and the two EEPROM requests. The 16 bytes are an 8-byte pointer and
   two 32-bit words, so a build with 4-byte pointers fails the size check below. */
typedef struct file_info {
	u8_t *file_buf;
	u32_t file_size;
	u32_t file_rsvd;
} file_info_t;

/* Values for nv_aiocb_t.io_op, which is a u32_t so that the record does not depend on the size a
   compiler gives an enum. */
enum { DMA_READ = 0, DMA_WRITE = 1 };

typedef enum ruk_iotype { NV_NORMAL_IO = 0, NV_BARRIER_IO = 1 } ruk_iotype_t;

/* One transfer, 48 bytes long, which is the 0x30 in the RUK_IOC_AIO code. The order of the fields
   puts each 64-bit member on a multiple of 8 with no hidden padding; a field inserted in the
   middle would move the ones after it and fail the offset checks. */
typedef struct nv_aiocb {
	u64_t io_offset;
	u64_t io_size;
	u32_t io_op;    /* DMA_READ or DMA_WRITE */
	u32_t io_sync;  /* 1: return when done; 0: queue and fill io_id */
	/* Has a meaning for the caller only after a queued request (io_sync 0). It is as wide as the
	   u64_t that RUK_IOC_GET_COMPLETED_ID and RUK_IOC_WAIT_COMPLETION are defined with. */
	u64_t io_id;
	u32_t io_type;  /* ruk_iotype_t */
	u32_t io_vcnt;
	struct iovec *io_vec;
} nv_aiocb_t;

/* Position of the event ring, whose entries are the 12-byte ruk_event_t. Both pointers name the
   last entry handled, not the next one, so equal pointers mean that nothing is unread; with
   e_rd_ptr 5 and e_wr_ptr 8, entries 6, 7 and 8 are waiting. */
typedef struct event_log {
	u32_t e_nvsram_offset;  /* first ring entry, byte offset in the NVSRAM */
	u32_t e_rd_ptr;         /* last entry consumed by the host */
	u32_t e_wr_ptr;         /* last entry written by the firmware */
	u32_t e_max_events;
} event_log_t;

typedef struct err_block {
	/* Multiply by 8 for the byte offset: 0x200 stands for byte 0x1000. From 0x20000000 upwards the
	   product no longer fits in 32 bits, so widen to u64_t before multiplying. */
	u32_t e_qword_off;      /* DRAM offset in 8-byte units */
	/* The two bit-fields share one 32-bit word, which keeps the record at 8 bytes. Their order
	   within the word is the compiler's choice, and offsetof cannot be applied to a bit-field, so
	   the checks below do not pin it. */
	u32_t e_blk_size : 24;
	u32_t e_err_op : 8;     /* 1 DMA, 2 SSD write, 3 SSD read */
} err_block_t;

typedef struct ruk_alert_info {
	u32_t r_dev_map;
	u32_t r_alert_cause;
	u32_t r_alert_wait_msec;
} ruk_alert_info_t;

typedef struct ruk_drv_version {
	u8_t r_drv_major;
	u8_t r_drv_minor;
	u8_t r_drv_bugfix;
	/* Fills the record to 64 bytes. A new field should be taken out of this array, since any
	   change of the total size would change the RUK_IOC_DRV_VERSION code. */
	u8_t r_drv_rsvd[61];
} ruk_drv_version_t;

/* nr_records counts ruk_temprec_t entries of 8 bytes each, not bytes. */
typedef struct thermal_log {
	ruk_temprec_t *temp_records;
	u32_t nr_records;
	u32_t t_rsvd;
} thermal_log_t;

/* Attribute identifiers. */
enum {
	RU_OFFLINE_HCHK_ON_COLDBOOT = 0,
	/* One past the last boolean attribute, not an attribute itself. Booleans count up from 0 and
	   the attributes with a numeric value from 128, so either group can grow without renumbering
	   the other. */
	RU_MAX_BOOL_ATTR_IMPL = 1,
	RU_SCAP_HEALTHCHECK_SCHEDULE = 128,
	RU_THERMAL_ALERT_TEMP = 129,
	/* One past the highest identifier in use; an attribute added as 130 must move this to 131. */
	RU_MAX_ATTR_IMPL = 130,
};

typedef struct attr_pair {
	u32_t r_attr;
	u32_t r_value;
} attr_pair_t;

/* Only reading uses this pair; RUK_IOC_SET_SCAP_VOL is defined with a single u32_t. */
typedef struct scap_vol {
	u32_t sc_cur_vol;  /* mV */
	u32_t sc_exp_vol;  /* mV */
} scap_vol_t;

/* One PMBus transaction with the supercap charger. */
typedef struct scap_chrgr_cmd {
	u8_t cmd;
	/* Number of data bytes that follow the command code. With 0 the command goes alone and data
	   carries nothing; with 2 it is a PMBus word. */
	u8_t nr_bytes;  /* 0, 1 or 2 */
	u16_t data;
} scap_chrgr_cmd_t;

typedef struct ruk_iotest {
	u32_t nr_ios;
	u32_t req_size;
	u8_t pattern;
	u8_t rw;  /* 0 read, 1 write */
	/* Spells out the padding that would otherwise be inserted to bring offset to byte 16, so that
	   these bytes can be cleared by name. */
	u8_t rsvd[6];
	u64_t offset;
} ruk_iotest_t;

/* The SSD's IDENTIFY DEVICE page: 256 little-endian words. */
typedef struct ata_identify_data {
	/* ATA text fields such as the serial number hold two characters per word with the first in the
	   high byte, so on a little-endian host each pair must be swapped before printing. */
	u16_t words[256];
} ata_identify_data_t;

/* Error-injection numbers for RUK_IOC_INJECT_ERROR. */
enum {
	RUK_INJE_SCAP_DISCONNECT = 1,
	RUK_INJE_SCAP_LOW_VOL = 2,
	RUK_INJE_SCAP_DEGRADED = 3,
	RUK_INJE_SSD_NOT_DETECTED = 4,
	RUK_INJE_SSD_IO_FAILURE = 5,
	RUK_INJE_SSD_EOL = 6,
	RUK_INJE_INV_DATA = 7,
};

/* 'e' is 0x65, the second-lowest byte of every code pinned below. */
#define RUK_IOC_MAGIC 'e'

/* _IOWR joins direction, argument size, magic and number: 3 in the top two bits, 12 for reg_io_t,
   0x65 and 2 give 0xC00C6502. Resizing an argument type therefore changes its request code. The
   numbers have gaps, for instance at 3, 19, 20 and 25. */
#define RUK_IOC_REG_RW _IOWR(RUK_IOC_MAGIC, 2, reg_io_t)
#define RUK_IOC_SET_FLASH_WINDOW _IOWR(RUK_IOC_MAGIC, 4, u32_t)
#define RUK_IOC_BACKUP _IOWR(RUK_IOC_MAGIC, 5, u32_t)
#define RUK_IOC_SSD_FORMAT _IOWR(RUK_IOC_MAGIC, 6, u32_t)
#define RUK_IOC_FORCED_ECC_ON _IOWR(RUK_IOC_MAGIC, 7, u32_t)
#define RUK_IOC_FORCED_ECC_OFF _IOWR(RUK_IOC_MAGIC, 8, u32_t)
#define RUK_IOC_RESTORE _IOWR(RUK_IOC_MAGIC, 9, u32_t)
#define RUK_IOC_READ_SCAP_REG _IOWR(RUK_IOC_MAGIC, 10, reg_io_t)
#define RUK_IOC_AIO _IOWR(RUK_IOC_MAGIC, 11, nv_aiocb_t)
#define RUK_IOC_GET_COMPLETED_ID _IOWR(RUK_IOC_MAGIC, 12, u64_t)
#define RUK_IOC_GET_SCAP_VOL _IOWR(RUK_IOC_MAGIC, 13, scap_vol_t)
#define RUK_IOC_DMA_DUMP _IOWR(RUK_IOC_MAGIC, 14, u32_t)
#define RUK_IOC_PING _IOWR(RUK_IOC_MAGIC, 15, u32_t)
#define RUK_IOC_GET_FW_VER _IOWR(RUK_IOC_MAGIC, 16, u32_t)
#define RUK_IOC_GET_BACKUP_STATS _IOWR(RUK_IOC_MAGIC, 17, backup_stats_t)
#define RUK_IOC_CLEAR_ERROR _IOWR(RUK_IOC_MAGIC, 18, u32_t)
/* tv_common.h describes a 64-bit status word of which ruk_status_t is the low half, so the 4 bytes
   encoded here must not be taken as the buffer size. */
#define RUK_IOC_GET_STATUS _IOWR(RUK_IOC_MAGIC, 21, u32_t)
#define RUK_IOC_GET_EVENT_LOG _IOWR(RUK_IOC_MAGIC, 22, event_log_t)
#define RUK_IOC_SET_EVENT_RD_PTR _IOWR(RUK_IOC_MAGIC, 23, u32_t)
#define RUK_IOC_DATA_VALIDITY _IOWR(RUK_IOC_MAGIC, 24, u32_t)
#define RUK_IOC_GET_ERR_BLKS _IOWR(RUK_IOC_MAGIC, 26, u64_t)
#define RUK_IOC_SSD_IDENTIFY _IOWR(RUK_IOC_MAGIC, 27, u64_t)
#define RUK_IOC_SSD_FW_UPDATE _IOWR(RUK_IOC_MAGIC, 28, file_info_t)
#define RUK_IOC_EEPROM_READ _IOWR(RUK_IOC_MAGIC, 29, file_info_t)
#define RUK_IOC_EEPROM_UPDATE _IOWR(RUK_IOC_MAGIC, 30, file_info_t)
#define RUK_IOC_SSD_TRIM _IOWR(RUK_IOC_MAGIC, 34, u32_t)
/* Encodes 8 bytes although ruk_info_t has 272; the buffer size is RUK_INFO_BUF_LEN. */
#define RUK_IOC_GET_INFO _IOWR(RUK_IOC_MAGIC, 35, u64_t)
#define RUK_IOC_SCAP_HCHK_START _IOWR(RUK_IOC_MAGIC, 36, u32_t)
#define RUK_IOC_FW_RESET _IOWR(RUK_IOC_MAGIC, 37, u32_t)
#define RUK_IOC_IO_TEST _IOWR(RUK_IOC_MAGIC, 39, ruk_iotest_t)
#define RUK_IOC_CHRGR_READ _IOWR(RUK_IOC_MAGIC, 40, scap_chrgr_cmd_t)
#define RUK_IOC_CHRGR_WRITE _IOWR(RUK_IOC_MAGIC, 41, scap_chrgr_cmd_t)
#define RUK_IOC_SET_SCAP_VOL _IOWR(RUK_IOC_MAGIC, 42, u32_t)
#define RUK_IOC_DDR_VOL_SELECT _IOWR(RUK_IOC_MAGIC, 43, u32_t)
#define RUK_IOC_GET_DEV_COUNT _IOWR(RUK_IOC_MAGIC, 44, u64_t)
#define RUK_IOC_WAIT_ALERTS _IOWR(RUK_IOC_MAGIC, 45, ruk_alert_info_t)
#define RUK_IOC_GET_ALERT _IOWR(RUK_IOC_MAGIC, 46, u64_t)
#define RUK_IOC_CLEAR_ALERT _IOWR(RUK_IOC_MAGIC, 47, u64_t)
#define RUK_IOC_INJECT_ERROR _IOWR(RUK_IOC_MAGIC, 48, u32_t)
#define RUK_IOC_WAIT_COMPLETION _IOWR(RUK_IOC_MAGIC, 49, u64_t)
#define RUK_IOC_DRV_VERSION _IOWR(RUK_IOC_MAGIC, 50, ruk_drv_version_t)
#define RUK_IOC_HARD_RESET _IOWR(RUK_IOC_MAGIC, 51, u32_t)
#define RUK_IOC_SET_ATTR _IOWR(RUK_IOC_MAGIC, 52, attr_pair_t)
#define RUK_IOC_GET_ATTR _IOWR(RUK_IOC_MAGIC, 53, attr_pair_t)
#define RUK_IOC_GET_THERMAL_LOG _IOWR(RUK_IOC_MAGIC, 54, thermal_log_t)
#define RUK_IOC_CLEAR_THERMAL_LOG _IOWR(RUK_IOC_MAGIC, 55, thermal_log_t)

/* The codes as the driver defines them. */
TV_LAYOUT_ASSERT(RUK_IOC_REG_RW == 0xC00C6502u, "REG_RW");
TV_LAYOUT_ASSERT(RUK_IOC_SET_FLASH_WINDOW == 0xC0046504u, "SET_FLASH_WINDOW");
TV_LAYOUT_ASSERT(RUK_IOC_BACKUP == 0xC0046505u, "BACKUP");
TV_LAYOUT_ASSERT(RUK_IOC_SSD_FORMAT == 0xC0046506u, "SSD_FORMAT");
TV_LAYOUT_ASSERT(RUK_IOC_FORCED_ECC_ON == 0xC0046507u, "FORCED_ECC_ON");
TV_LAYOUT_ASSERT(RUK_IOC_FORCED_ECC_OFF == 0xC0046508u, "FORCED_ECC_OFF");
TV_LAYOUT_ASSERT(RUK_IOC_RESTORE == 0xC0046509u, "RESTORE");
TV_LAYOUT_ASSERT(RUK_IOC_READ_SCAP_REG == 0xC00C650Au, "READ_SCAP_REG");
TV_LAYOUT_ASSERT(RUK_IOC_AIO == 0xC030650Bu, "AIO");
TV_LAYOUT_ASSERT(RUK_IOC_GET_COMPLETED_ID == 0xC008650Cu, "GET_COMPLETED_ID");
TV_LAYOUT_ASSERT(RUK_IOC_GET_SCAP_VOL == 0xC008650Du, "GET_SCAP_VOL");
TV_LAYOUT_ASSERT(RUK_IOC_DMA_DUMP == 0xC004650Eu, "DMA_DUMP");
TV_LAYOUT_ASSERT(RUK_IOC_PING == 0xC004650Fu, "PING");
TV_LAYOUT_ASSERT(RUK_IOC_GET_FW_VER == 0xC0046510u, "GET_FW_VER");
/* The 0x3C is the 60 bytes of backup_stats_t, so a change to that record in tv_common.h also stops
   the build here. */
TV_LAYOUT_ASSERT(RUK_IOC_GET_BACKUP_STATS == 0xC03C6511u, "GET_BACKUP_STATS");
TV_LAYOUT_ASSERT(RUK_IOC_CLEAR_ERROR == 0xC0046512u, "CLEAR_ERROR");
TV_LAYOUT_ASSERT(RUK_IOC_GET_STATUS == 0xC0046515u, "GET_STATUS");
TV_LAYOUT_ASSERT(RUK_IOC_GET_EVENT_LOG == 0xC0106516u, "GET_EVENT_LOG");
TV_LAYOUT_ASSERT(RUK_IOC_SET_EVENT_RD_PTR == 0xC0046517u, "SET_EVENT_RD_PTR");
TV_LAYOUT_ASSERT(RUK_IOC_DATA_VALIDITY == 0xC0046518u, "DATA_VALIDITY");
TV_LAYOUT_ASSERT(RUK_IOC_GET_ERR_BLKS == 0xC008651Au, "GET_ERR_BLKS");
TV_LAYOUT_ASSERT(RUK_IOC_SSD_IDENTIFY == 0xC008651Bu, "SSD_IDENTIFY");
TV_LAYOUT_ASSERT(RUK_IOC_SSD_FW_UPDATE == 0xC010651Cu, "SSD_FW_UPDATE");
TV_LAYOUT_ASSERT(RUK_IOC_EEPROM_READ == 0xC010651Du, "EEPROM_READ");
TV_LAYOUT_ASSERT(RUK_IOC_EEPROM_UPDATE == 0xC010651Eu, "EEPROM_UPDATE");
TV_LAYOUT_ASSERT(RUK_IOC_SSD_TRIM == 0xC0046522u, "SSD_TRIM");
TV_LAYOUT_ASSERT(RUK_IOC_GET_INFO == 0xC0086523u, "GET_INFO");
TV_LAYOUT_ASSERT(RUK_IOC_SCAP_HCHK_START == 0xC0046524u, "SCAP_HCHK_START");
TV_LAYOUT_ASSERT(RUK_IOC_FW_RESET == 0xC0046525u, "FW_RESET");
TV_LAYOUT_ASSERT(RUK_IOC_IO_TEST == 0xC0186527u, "IO_TEST");
TV_LAYOUT_ASSERT(RUK_IOC_CHRGR_READ == 0xC0046528u, "CHRGR_READ");
TV_LAYOUT_ASSERT(RUK_IOC_CHRGR_WRITE == 0xC0046529u, "CHRGR_WRITE");
TV_LAYOUT_ASSERT(RUK_IOC_SET_SCAP_VOL == 0xC004652Au, "SET_SCAP_VOL");
TV_LAYOUT_ASSERT(RUK_IOC_DDR_VOL_SELECT == 0xC004652Bu, "DDR_VOL_SELECT");
TV_LAYOUT_ASSERT(RUK_IOC_GET_DEV_COUNT == 0xC008652Cu, "GET_DEV_COUNT");
TV_LAYOUT_ASSERT(RUK_IOC_WAIT_ALERTS == 0xC00C652Du, "WAIT_ALERTS");
TV_LAYOUT_ASSERT(RUK_IOC_GET_ALERT == 0xC008652Eu, "GET_ALERT");
TV_LAYOUT_ASSERT(RUK_IOC_CLEAR_ALERT == 0xC008652Fu, "CLEAR_ALERT");
TV_LAYOUT_ASSERT(RUK_IOC_INJECT_ERROR == 0xC0046530u, "INJECT_ERROR");
TV_LAYOUT_ASSERT(RUK_IOC_WAIT_COMPLETION == 0xC0086531u, "WAIT_COMPLETION");
TV_LAYOUT_ASSERT(RUK_IOC_DRV_VERSION == 0xC0406532u, "DRV_VERSION");
TV_LAYOUT_ASSERT(RUK_IOC_HARD_RESET == 0xC0046533u, "HARD_RESET");
TV_LAYOUT_ASSERT(RUK_IOC_SET_ATTR == 0xC0086534u, "SET_ATTR");
TV_LAYOUT_ASSERT(RUK_IOC_GET_ATTR == 0xC0086535u, "GET_ATTR");
TV_LAYOUT_ASSERT(RUK_IOC_GET_THERMAL_LOG == 0xC0106536u, "GET_THERMAL_LOG");
TV_LAYOUT_ASSERT(RUK_IOC_CLEAR_THERMAL_LOG == 0xC0106537u, "CLEAR_THERMAL_LOG");

/* Offsets are checked besides the size because swapping two fields of equal width would leave both
   the size and the request code unchanged. */
TV_CHECK_SIZE(reg_io_t, 12);
TV_CHECK_OFF(reg_io_t, rw, 0);
TV_CHECK_OFF(reg_io_t, reg_addr, 4);
TV_CHECK_OFF(reg_io_t, reg_val, 8);

TV_CHECK_SIZE(file_info_t, 16);
TV_CHECK_OFF(file_info_t, file_buf, 0);
TV_CHECK_OFF(file_info_t, file_size, 8);

TV_CHECK_SIZE(nv_aiocb_t, 48);
TV_CHECK_OFF(nv_aiocb_t, io_offset, 0);
TV_CHECK_OFF(nv_aiocb_t, io_size, 8);
TV_CHECK_OFF(nv_aiocb_t, io_op, 16);
TV_CHECK_OFF(nv_aiocb_t, io_sync, 20);
TV_CHECK_OFF(nv_aiocb_t, io_id, 24);
TV_CHECK_OFF(nv_aiocb_t, io_type, 32);
TV_CHECK_OFF(nv_aiocb_t, io_vcnt, 36);
TV_CHECK_OFF(nv_aiocb_t, io_vec, 40);

TV_CHECK_SIZE(event_log_t, 16);
TV_CHECK_OFF(event_log_t, e_nvsram_offset, 0);
TV_CHECK_OFF(event_log_t, e_rd_ptr, 4);
TV_CHECK_OFF(event_log_t, e_wr_ptr, 8);
TV_CHECK_OFF(event_log_t, e_max_events, 12);

/* Only the first member can be pinned by offset, as the other two are bit-fields. */
TV_CHECK_SIZE(err_block_t, 8);
TV_CHECK_OFF(err_block_t, e_qword_off, 0);

TV_CHECK_SIZE(ruk_alert_info_t, 12);
TV_CHECK_OFF(ruk_alert_info_t, r_dev_map, 0);
TV_CHECK_OFF(ruk_alert_info_t, r_alert_cause, 4);
TV_CHECK_OFF(ruk_alert_info_t, r_alert_wait_msec, 8);

TV_CHECK_SIZE(ruk_drv_version_t, 64);
TV_CHECK_OFF(ruk_drv_version_t, r_drv_major, 0);
TV_CHECK_OFF(ruk_drv_version_t, r_drv_minor, 1);
TV_CHECK_OFF(ruk_drv_version_t, r_drv_bugfix, 2);
TV_CHECK_OFF(ruk_drv_version_t, r_drv_rsvd, 3);

TV_CHECK_SIZE(thermal_log_t, 16);
TV_CHECK_OFF(thermal_log_t, temp_records, 0);
TV_CHECK_OFF(thermal_log_t, nr_records, 8);

TV_CHECK_SIZE(attr_pair_t, 8);
TV_CHECK_OFF(attr_pair_t, r_attr, 0);
TV_CHECK_OFF(attr_pair_t, r_value, 4);

TV_CHECK_SIZE(scap_vol_t, 8);
TV_CHECK_OFF(scap_vol_t, sc_cur_vol, 0);
TV_CHECK_OFF(scap_vol_t, sc_exp_vol, 4);

TV_CHECK_SIZE(scap_chrgr_cmd_t, 4);
TV_CHECK_OFF(scap_chrgr_cmd_t, cmd, 0);
TV_CHECK_OFF(scap_chrgr_cmd_t, nr_bytes, 1);
TV_CHECK_OFF(scap_chrgr_cmd_t, data, 2);

TV_CHECK_SIZE(ruk_iotest_t, 24);
TV_CHECK_OFF(ruk_iotest_t, nr_ios, 0);
TV_CHECK_OFF(ruk_iotest_t, req_size, 4);
TV_CHECK_OFF(ruk_iotest_t, pattern, 8);
TV_CHECK_OFF(ruk_iotest_t, rw, 9);
TV_CHECK_OFF(ruk_iotest_t, rsvd, 10);
TV_CHECK_OFF(ruk_iotest_t, offset, 16);

/* 256 words of 2 bytes. RUK_IOC_SSD_IDENTIFY encodes only the 8 bytes of a u64_t, so this check,
   not the request code, guards the page size. */
TV_CHECK_SIZE(ata_identify_data_t, 512);

#endif /* RUK_IOCTL_H */
