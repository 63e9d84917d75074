/*
 * Records the card's firmware fills and the driver copies out unchanged:
 * device information, status, backup statistics, event ring entries and
 * thermal log records; and the records kept in flash: firmware record and
 * vital product data. Shared with the driver and firmware builds, so plain C,
 * little-endian, natural alignment; every layout is pinned by the checks at
 * the end of the file.
 */
#ifndef TV_COMMON_H
#define TV_COMMON_H

#include <stddef.h>
#include "tv_types.h"

/* Supercap health, ruk_info_t.r_sc_life. */
enum {
	RUK_SC_VERY_GOOD = 1,
	RUK_SC_GOOD = 2,
	RUK_SC_FAIR = 3,
	RUK_SC_LOW = 4,
	RUK_SC_DEGRADED = 5,
};

/* ruk_info_t.r_flags bits. */
#define RUK_FLAG_DATA_INVALID 0x1u  /* DRAM contents are not valid */
#define RUK_FLAG_WRITE_READY 0x2u
#define RUK_FLAG_SSD_CONNECTED 0x4u
#define RUK_FLAG_SCAP_CONNECTED 0x8u
#define RUK_FLAG_SCAP_CHARGING 0x10u
#define RUK_FLAG_SCAP_DISCHARGE 0x20u
#define RUK_FLAG_HOST_DMA_INIT 0x100u
#define RUK_FLAG_HCHK_RUNNING 0x200u
#define RUK_FLAG_DATA_DIRTY 0x400u
#define RUK_FLAG_ONLINE_HCHK_OK 0x1000u

typedef struct ruk_info {
	char r_sn[24];
	char r_fw_ver[64];
	u8_t r_eeprom_ver;
	u8_t r_ddr_cfg_ver;
	u16_t r_dclk;
	u16_t r_tclk;
	u16_t r_pclk;
	u32_t r_rsvd;
	u32_t r_flags;
	u32_t r_uptime;
	u16_t r_sc_vol;
	u16_t r_sc_exp_vol;
	u16_t r_sc_cap;
	u16_t r_sc_design_cap;
	u16_t r_sc_calib_progress;
	u16_t r_sc_nr_calib;
	u8_t r_sc_max_alive;
	u8_t r_sc_min_alive;
	u8_t r_sc_avg_alive;
	u8_t r_sc_life;
	char r_ssd_sn[20];     /* not NUL-terminated */
	char r_ssd_fw_ver[8];  /* not NUL-terminated */
	u32_t r_ssd_state;
	u32_t r_ssd_errors;
	u32_t r_ssd_prg_err_cnt;
	u32_t r_ssd_erase_err_cnt;
	u32_t r_ssd_defect_blks;
	u32_t r_ssd_avg_erase_cnt;
	u32_t r_ssd_rsvd[2];
	u32_t r_dram_size;
	u32_t r_dram_rsvd_size;
	u32_t r_dram_sbe;
	u32_t r_dram_dbe;
	u32_t r_dram_total_sbe;
	u32_t r_dram_total_dbe;
	u32_t r_power_loss_count;
	u32_t r_backup_count;
	u32_t r_data_loss_count;
	u32_t r_fw_crash_count;
	u32_t r_events_unread;
	u32_t r_board_temp;
	u32_t r_host_time;
	u16_t r_sc_min_vout;
	u16_t r_sc_max_vout;
	int r_sc_trim_vout;
	u32_t r_sc_next_hchk;
	u32_t r_sc_rsvd2;
	u32_t r_sc_rsvd3;
	u32_t r_sc_rsvd4;
	u8_t r_temp_avg;
	u8_t r_temp_max;
	u8_t r_temp_min;
	u8_t r_temp_alert;
	u32_t r_temp_max_ts;
	u32_t r_temp_min_ts;
} ruk_info_t;

/* ruk_status_t.r_post_res */
enum { DRAM_POST_SKIPPED = 0, DRAM_POST_SUCCESS = 1, DRAM_POST_FAILED = 2 };

/* ruk_status_t.r_ssd_stat */
enum {
	SSD_NOT_CONNECTED = 0,
	SSD_ERASE_IN_PROGRESS = 1,
	SSD_CONNECTED = 2,
	SSD_NON_RESPONSIVE = 3,
	SSD_IO_FAILS = 4,
	SSD_NEED_TO_ERASE = 5,
	SSD_EOL_REACHED = 6,
};

/* ruk_status_t.r_scap_stat */
enum {
	SCAP_NOT_CONNECTED = 0,
	SCAP_CHARGING = 1,
	SCAP_CHARGED = 2,
	SCAP_DISCHARGING = 3,
	SCAP_DEGRADED = 4,
};

/*
 * The low 32 bits of the status word. Bits 32 to 63 of the word are
 * non-zero when the card accepts write commands.
 */
typedef struct ruk_status {
	u8_t r_post_res;
	u8_t r_ssd_stat;
	u8_t r_scap_stat;
	u8_t r_scap_charge;  /* percent */
} ruk_status_t;

typedef struct backup_stats {
	u16_t b_start_time[4];  /* seconds at 0, 25, 50, 75 percent */
	u16_t b_end_time;
	u8_t b_completed;
	u8_t b_flush_count;
	u16_t b_max_time[4];    /* microseconds per quarter */
	u16_t b_min_time[4];
	u16_t b_err_count;
	u16_t b_alive_time;
	u16_t b_start_scap_vol;
	u16_t b_end_scap_vol;
	u32_t b_ddr_offset;     /* 8-byte units */
	u32_t b_sbe_cnt;
	u32_t b_dbe_cnt;
	u16_t b_ssd_flush_time;
	u16_t b_ptr_mismatch;
	u32_t b_ptr_mismatch_delay;
	u16_t b_ssd_errs;
	u16_t b_dma_errs;
} backup_stats_t;

/* Event numbers of the event ring (ruk_event_t.e_num). */
enum {
	RUKEV_DRAM_ECC_ERR = 1,
	RUKEV_CPU_CRASH = 2,
	RUKEV_SSD_NOT_DETECTED = 3,
	RUKEV_SSD_NOT_RESPONDING = 4,
	RUKEV_SSD_IO_FAILING = 5,
	RUKEV_SSD_EOL = 6,
	RUKEV_SCAP_DISCONNECTED = 7,
	RUKEV_SCAP_VOL_LOW = 8,
	RUKEV_SCAP_DEGRADED = 9,
	RUKEV_MEM_TEST_FAILED = 10,
	RUKEV_DATA_BACKUP_FAILED = 11,
	RUKEV_DATA_RESTORE_FAILED = 12,
	RUKEV_DATA_LOSS_DETECTED = 13,
	RUKEV_MAX_TEMP_ALERT = 14,
	RUKEV_DEV_WR_READY = 32,
	RUKEV_DEV_ERR_CLEARED = 33,
	RUKEV_SSD_FW_UPDATED = 34,
	RUKEV_SSD_FORMATTED = 35,
	RUKEV_POWER_DOWN = 36,
	RUKEV_POWER_ON = 37,
	RUKEV_PCIE_RESET = 38,
	RUKEV_CPU_RESET = 39,
	RUKEV_DATA_BACKUP_START = 40,
	RUKEV_DATA_BACKUP_DONE = 41,
	RUKEV_DATA_RESTORE_START = 42,
	RUKEV_DATA_RESTORE_DONE = 43,
	RUKEV_FORCE_ECC_ENABLED = 44,
	RUKEV_FORCE_ECC_DISABLED = 45,
	RUKEV_FW_BOOTUP = 46,
	RUKEV_SCAP_VOL = 47,
	RUKEV_DMA_SETUP = 48,
	RUKEV_MEM_TEST_START = 49,
	RUKEV_MEM_TEST_DONE = 50,
	RUKEV_ERR_INJECTED = 51,
	RUKEV_SCAP_HEALTH = 52,
	RUKEV_SCAP_HCHK_START = 53,
	RUKEV_VPD_NOT_FOUND = 54,
	RUKEV_PCIE_LINK_STATE = 55,
	RUKEV_TIME_SET = 56,
	RUKEV_NO_AUTO_HCHK = 57,
	RUKEV_HARD_RESET = 58,
	RUKEV_EVENT_LOG_INIT = 59,
	RUKEV_LAST_ENTRY = 60,
	RUKEV_DEV_EVENT = 61440,  /* first firmware-internal event */
};

/* One entry of the event ring kept in the NVSRAM. */
typedef struct ruk_event {
	u32_t e_time;
	u16_t e_num;
	u8_t e_severity;
	u8_t e_rsvd;
	u32_t e_data;
} ruk_event_t;

/* One thermal log record; temperatures in degrees C, *_ts hours. */
typedef struct ruk_temprec {
	u32_t rt_time;
	u32_t rt_avg_temp : 8;
	u32_t rt_max_temp : 7;
	u32_t rt_min_temp : 7;
	u32_t rt_max_ts : 5;
	u32_t rt_min_ts : 5;
} ruk_temprec_t;

/*
 * Vital product data. The version-2 record lives at flash offset 0x6C0000,
 * the older version-1 record (read only) at 0x6D0000 and a separate
 * serial-number area at 0x6F0000, each in a 64 KiB sector of its own.
 */
#define RUK_VPD_V2_FLASH_OFF 0x6C0000u
#define RUK_VPD_V1_FLASH_OFF 0x6D0000u
#define RUK_SERIAL_FLASH_OFF 0x6F0000u
#define RUK_SERIAL_AREA_LEN 18u

#define RUK_VPD_MAGIC 0xCADEA5A5u
#define RUK_PCI_SUBSYS_ID 0x8180u
/* PCI subsystem vendor identifier the cards carry in their VPD. */
#define RUK_PCI_SUBSYS_VENDOR_ID 0x1D2Au

/* Version-1 record: PCI VPD style, every field a byte or byte array. */
typedef struct __attribute__((packed)) pelmora_vpd {
	u8_t v_version;
	u8_t v_length[2];        /* little-endian, 148 */
	u8_t v_wwn[8];           /* most significant first */
	u8_t v_subsys_id[2];     /* high byte first */
	u8_t v_subsys_ven_id[2]; /* high byte first */
	u8_t v_id_tag;
	u8_t v_id_length[2];     /* little-endian */
	char v_id[48];
	u8_t v_ro_tag;
	u8_t v_ro_length[2];     /* little-endian */
	char v_pn_key[2];
	u8_t v_pn_length;
	char v_pn[19];
	char v_ec_key[2];
	u8_t v_ec_length;
	char v_ec[2];
	char v_sn_key[2];
	u8_t v_sn_length;
	char v_sn[18];
	char v_mn_key[2];
	u8_t v_mn_length;
	char v_mn[26];
	char v_rv_key[2];
	u8_t v_rv_length;
	u8_t v_checksum;
	u8_t v_end_tag;
} pelmora_vpd_t;

/* Version-2 record, 1024 bytes, little-endian numbers. */
typedef struct ruk_vpd_s {
	union {
		struct {
			u32_t v_magic;
			u8_t v_vpd_major;
			u8_t v_vpd_minor;
			u16_t v_vpd_size;
			u32_t v_rsvd1[14];
			u8_t v_board_major;
			u8_t v_board_minor;
			u16_t v_subsys_id;
			u16_t v_subsys_ven_id;
			u16_t v_board_rsvd;
		};
		u8_t v_bin_rvsd[512];
	};
	union {
		struct {
			char v_id[64];
			char v_pn[32];
			char v_ec[32];
			char v_sn[32];
			char v_mn[32];
			char v_bn[32];
			u8_t v_wwn[16];
		};
		u8_t v_rsvd2[508];
	};
	u32_t v_checksum;
} ruk_vpd_t;

/*
 * Firmware record, kept in flash in two copies (each in a 64 KiB sector of
 * its own) and read by the card's boot loader. Entry 0 is the firmware most
 * recently written, entry 1 the one before it.
 */
#define FW_REC_COPY0_OFF 0x300000u
#define FW_REC_COPY1_OFF 0x310000u
#define FW_SLOT0_OFF 0x220000u
#define FW_SLOT1_OFF 0x260000u
#define FW_SLOT2_OFF 0x2A0000u
#define FW_REC_START_FLAG 0xAA5555AAu
#define FW_REC_END_FLAG 0x55AAAA55u
#define FW_VER_LEN 64u

typedef struct fw_ent {
	u32_t fw_addr;      /* flash offset of the slot */
	u32_t fw_ctrl_sta;  /* free when the two low bits are 0 */
	u32_t fw_size;
	u32_t fw_load_addr;
	char fw_ver[FW_VER_LEN];
	u32_t fw_chksum;
	u32_t rsvd[11];
} FW_ENT;

typedef struct fw_rec {
	u32_t rec_start_flag;
	FW_ENT rec_fw_ent[2];
	u32_t rec_end_flag;
	char rec_uboot_ver[FW_VER_LEN];
	char rec_pkg_ver[FW_VER_LEN];
} FW_REC;

TV_CHECK_SIZE(ruk_info_t, 272);
TV_CHECK_OFF(ruk_info_t, r_sn, 0);
TV_CHECK_OFF(ruk_info_t, r_fw_ver, 24);
TV_CHECK_OFF(ruk_info_t, r_eeprom_ver, 88);
TV_CHECK_OFF(ruk_info_t, r_ddr_cfg_ver, 89);
TV_CHECK_OFF(ruk_info_t, r_dclk, 90);
TV_CHECK_OFF(ruk_info_t, r_tclk, 92);
TV_CHECK_OFF(ruk_info_t, r_pclk, 94);
TV_CHECK_OFF(ruk_info_t, r_rsvd, 96);
TV_CHECK_OFF(ruk_info_t, r_flags, 100);
TV_CHECK_OFF(ruk_info_t, r_uptime, 104);
TV_CHECK_OFF(ruk_info_t, r_sc_vol, 108);
TV_CHECK_OFF(ruk_info_t, r_sc_exp_vol, 110);
TV_CHECK_OFF(ruk_info_t, r_sc_cap, 112);
TV_CHECK_OFF(ruk_info_t, r_sc_design_cap, 114);
TV_CHECK_OFF(ruk_info_t, r_sc_calib_progress, 116);
TV_CHECK_OFF(ruk_info_t, r_sc_nr_calib, 118);
TV_CHECK_OFF(ruk_info_t, r_sc_max_alive, 120);
TV_CHECK_OFF(ruk_info_t, r_sc_min_alive, 121);
TV_CHECK_OFF(ruk_info_t, r_sc_avg_alive, 122);
TV_CHECK_OFF(ruk_info_t, r_sc_life, 123);
TV_CHECK_OFF(ruk_info_t, r_ssd_sn, 124);
TV_CHECK_OFF(ruk_info_t, r_ssd_fw_ver, 144);
TV_CHECK_OFF(ruk_info_t, r_ssd_state, 152);
TV_CHECK_OFF(ruk_info_t, r_ssd_errors, 156);
TV_CHECK_OFF(ruk_info_t, r_ssd_prg_err_cnt, 160);
TV_CHECK_OFF(ruk_info_t, r_ssd_erase_err_cnt, 164);
TV_CHECK_OFF(ruk_info_t, r_ssd_defect_blks, 168);
TV_CHECK_OFF(ruk_info_t, r_ssd_avg_erase_cnt, 172);
TV_CHECK_OFF(ruk_info_t, r_ssd_rsvd, 176);
TV_CHECK_OFF(ruk_info_t, r_dram_size, 184);
TV_CHECK_OFF(ruk_info_t, r_dram_rsvd_size, 188);
TV_CHECK_OFF(ruk_info_t, r_dram_sbe, 192);
TV_CHECK_OFF(ruk_info_t, r_dram_dbe, 196);
TV_CHECK_OFF(ruk_info_t, r_dram_total_sbe, 200);
TV_CHECK_OFF(ruk_info_t, r_dram_total_dbe, 204);
TV_CHECK_OFF(ruk_info_t, r_power_loss_count, 208);
TV_CHECK_OFF(ruk_info_t, r_backup_count, 212);
TV_CHECK_OFF(ruk_info_t, r_data_loss_count, 216);
TV_CHECK_OFF(ruk_info_t, r_fw_crash_count, 220);
TV_CHECK_OFF(ruk_info_t, r_events_unread, 224);
TV_CHECK_OFF(ruk_info_t, r_board_temp, 228);
TV_CHECK_OFF(ruk_info_t, r_host_time, 232);
TV_CHECK_OFF(ruk_info_t, r_sc_min_vout, 236);
TV_CHECK_OFF(ruk_info_t, r_sc_max_vout, 238);
TV_CHECK_OFF(ruk_info_t, r_sc_trim_vout, 240);
TV_CHECK_OFF(ruk_info_t, r_sc_next_hchk, 244);
TV_CHECK_OFF(ruk_info_t, r_sc_rsvd2, 248);
TV_CHECK_OFF(ruk_info_t, r_sc_rsvd3, 252);
TV_CHECK_OFF(ruk_info_t, r_sc_rsvd4, 256);
TV_CHECK_OFF(ruk_info_t, r_temp_avg, 260);
TV_CHECK_OFF(ruk_info_t, r_temp_max, 261);
TV_CHECK_OFF(ruk_info_t, r_temp_min, 262);
TV_CHECK_OFF(ruk_info_t, r_temp_alert, 263);
TV_CHECK_OFF(ruk_info_t, r_temp_max_ts, 264);
TV_CHECK_OFF(ruk_info_t, r_temp_min_ts, 268);

TV_CHECK_SIZE(ruk_status_t, 4);
TV_CHECK_OFF(ruk_status_t, r_post_res, 0);
TV_CHECK_OFF(ruk_status_t, r_ssd_stat, 1);
TV_CHECK_OFF(ruk_status_t, r_scap_stat, 2);
TV_CHECK_OFF(ruk_status_t, r_scap_charge, 3);

TV_CHECK_SIZE(backup_stats_t, 60);
TV_CHECK_OFF(backup_stats_t, b_start_time, 0);
TV_CHECK_OFF(backup_stats_t, b_end_time, 8);
TV_CHECK_OFF(backup_stats_t, b_completed, 10);
TV_CHECK_OFF(backup_stats_t, b_flush_count, 11);
TV_CHECK_OFF(backup_stats_t, b_max_time, 12);
TV_CHECK_OFF(backup_stats_t, b_min_time, 20);
TV_CHECK_OFF(backup_stats_t, b_err_count, 28);
TV_CHECK_OFF(backup_stats_t, b_alive_time, 30);
TV_CHECK_OFF(backup_stats_t, b_start_scap_vol, 32);
TV_CHECK_OFF(backup_stats_t, b_end_scap_vol, 34);
TV_CHECK_OFF(backup_stats_t, b_ddr_offset, 36);
TV_CHECK_OFF(backup_stats_t, b_sbe_cnt, 40);
TV_CHECK_OFF(backup_stats_t, b_dbe_cnt, 44);
TV_CHECK_OFF(backup_stats_t, b_ssd_flush_time, 48);
TV_CHECK_OFF(backup_stats_t, b_ptr_mismatch, 50);
TV_CHECK_OFF(backup_stats_t, b_ptr_mismatch_delay, 52);
TV_CHECK_OFF(backup_stats_t, b_ssd_errs, 56);
TV_CHECK_OFF(backup_stats_t, b_dma_errs, 58);

TV_CHECK_SIZE(ruk_event_t, 12);
TV_CHECK_OFF(ruk_event_t, e_time, 0);
TV_CHECK_OFF(ruk_event_t, e_num, 4);
TV_CHECK_OFF(ruk_event_t, e_severity, 6);
TV_CHECK_OFF(ruk_event_t, e_rsvd, 7);
TV_CHECK_OFF(ruk_event_t, e_data, 8);

TV_CHECK_SIZE(ruk_temprec_t, 8);
TV_CHECK_OFF(ruk_temprec_t, rt_time, 0);

TV_CHECK_SIZE(pelmora_vpd_t, 151);
TV_CHECK_OFF(pelmora_vpd_t, v_version, 0);
TV_CHECK_OFF(pelmora_vpd_t, v_length, 1);
TV_CHECK_OFF(pelmora_vpd_t, v_wwn, 3);
TV_CHECK_OFF(pelmora_vpd_t, v_subsys_id, 11);
TV_CHECK_OFF(pelmora_vpd_t, v_subsys_ven_id, 13);
TV_CHECK_OFF(pelmora_vpd_t, v_id_tag, 15);
TV_CHECK_OFF(pelmora_vpd_t, v_id_length, 16);
TV_CHECK_OFF(pelmora_vpd_t, v_id, 18);
TV_CHECK_OFF(pelmora_vpd_t, v_ro_tag, 66);
TV_CHECK_OFF(pelmora_vpd_t, v_ro_length, 67);
TV_CHECK_OFF(pelmora_vpd_t, v_pn_key, 69);
TV_CHECK_OFF(pelmora_vpd_t, v_pn_length, 71);
TV_CHECK_OFF(pelmora_vpd_t, v_pn, 72);
TV_CHECK_OFF(pelmora_vpd_t, v_ec_key, 91);
TV_CHECK_OFF(pelmora_vpd_t, v_ec_length, 93);
TV_CHECK_OFF(pelmora_vpd_t, v_ec, 94);
TV_CHECK_OFF(pelmora_vpd_t, v_sn_key, 96);
TV_CHECK_OFF(pelmora_vpd_t, v_sn_length, 98);
TV_CHECK_OFF(pelmora_vpd_t, v_sn, 99);
TV_CHECK_OFF(pelmora_vpd_t, v_mn_key, 117);
TV_CHECK_OFF(pelmora_vpd_t, v_mn_length, 119);
TV_CHECK_OFF(pelmora_vpd_t, v_mn, 120);
TV_CHECK_OFF(pelmora_vpd_t, v_rv_key, 146);
TV_CHECK_OFF(pelmora_vpd_t, v_rv_length, 148);
TV_CHECK_OFF(pelmora_vpd_t, v_checksum, 149);
TV_CHECK_OFF(pelmora_vpd_t, v_end_tag, 150);

TV_CHECK_SIZE(ruk_vpd_t, 1024);
TV_CHECK_OFF(ruk_vpd_t, v_magic, 0);
TV_CHECK_OFF(ruk_vpd_t, v_vpd_major, 4);
TV_CHECK_OFF(ruk_vpd_t, v_vpd_minor, 5);
TV_CHECK_OFF(ruk_vpd_t, v_vpd_size, 6);
TV_CHECK_OFF(ruk_vpd_t, v_rsvd1, 8);
TV_CHECK_OFF(ruk_vpd_t, v_board_major, 64);
TV_CHECK_OFF(ruk_vpd_t, v_board_minor, 65);
TV_CHECK_OFF(ruk_vpd_t, v_subsys_id, 66);
TV_CHECK_OFF(ruk_vpd_t, v_subsys_ven_id, 68);
TV_CHECK_OFF(ruk_vpd_t, v_board_rsvd, 70);
TV_CHECK_OFF(ruk_vpd_t, v_id, 512);
TV_CHECK_OFF(ruk_vpd_t, v_pn, 576);
TV_CHECK_OFF(ruk_vpd_t, v_ec, 608);
TV_CHECK_OFF(ruk_vpd_t, v_sn, 640);
TV_CHECK_OFF(ruk_vpd_t, v_mn, 672);
TV_CHECK_OFF(ruk_vpd_t, v_bn, 704);
TV_CHECK_OFF(ruk_vpd_t, v_wwn, 736);
TV_CHECK_OFF(ruk_vpd_t, v_checksum, 1020);

TV_CHECK_SIZE(FW_ENT, 128);
TV_CHECK_OFF(FW_ENT, fw_addr, 0);
TV_CHECK_OFF(FW_ENT, fw_ctrl_sta, 4);
TV_CHECK_OFF(FW_ENT, fw_size, 8);
TV_CHECK_OFF(FW_ENT, fw_load_addr, 12);
TV_CHECK_OFF(FW_ENT, fw_ver, 16);
TV_CHECK_OFF(FW_ENT, fw_chksum, 80);
TV_CHECK_OFF(FW_ENT, rsvd, 84);
TV_CHECK_SIZE(FW_REC, 392);
TV_CHECK_OFF(FW_REC, rec_start_flag, 0);
TV_CHECK_OFF(FW_REC, rec_fw_ent, 4);
TV_CHECK_OFF(FW_REC, rec_end_flag, 260);
TV_CHECK_OFF(FW_REC, rec_uboot_ver, 264);
TV_CHECK_OFF(FW_REC, rec_pkg_ver, 328);

#endif /* TV_COMMON_H */
