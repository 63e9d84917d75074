/*
 * The device information report: one JSON object of string values,
 * without line breaks, built from the driver version, the board revision,
 * the device information record and the status word; in verbose form, or
 * whenever the card's data is not valid, also the supercap voltages, the
 * alert temperature and the statistics of the last backup. Status bytes and
 * the health indicator are shown through tables that give a placeholder for
 * a value they do not hold; text from the card is escaped for JSON.
 *
 * Every request is made before the first character is written, and a
 * value that could not be read fails the report: it is never shown as a
 * zero, a 0.0 board or a missing object. Only a board whose data was read
 * and names no revision is shown as 0.0. Only the board revision reads
 * flash, so only that read holds the card's lock; a card another program
 * keeps fails the report with ETIME.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"
#include "ruk_errno_guard.h"
#include "ruk_guards.h"
#include "ruk_json_text.h"
#include "ruk_report_text.h"
#include "ruk_errno.h"
#include "ruk_log.h"

using namespace ruk_internal;

static constexpr const char *g_scap_status[] = {
	"Not connected", "Charging", "Charging complete", "Discharging", "Degraded",
};
static constexpr const char *g_ssd_status[] = {
	"Not connected", "Erase in progress", "Connected", "Not responding",
	"IO Failing",    "Erase pending",     "End Of Life Reached",
};
static constexpr const char *g_memtest_status[] = {"Skipped", "Passed", "Failed"};
/* Entry 0 stands for every value the firmware does not define. */
static constexpr const char *g_scap_health[] = {
	"(Invalid Health Indicator)", "Very Good", "Good", "Fair", "Low", "Degraded",
};

/* Boards from major revision 3 on have no SSD serial number of their own to show. */
static constexpr int LAST_BOARD_WITH_SSD_SN = 2;

u32_t ruk_internal::print_scap_health(char *buffer, u32_t length, u32_t life)
{
	return ruk_snprintf(buffer, length, ",\"health\":\"%s\"",
			   text_at(g_scap_health, life, g_scap_health[0]));
}

/* The backup statistics, or -1 after the message and with errno as the request left it. */
static int read_backup_stats(int fd, backup_stats_t *b)
{
	memset(b, 0, sizeof(*b));
	int ret = ruk_internal::ruk_ioctl(fd, RUK_IOC_GET_BACKUP_STATS, b);
	if (ret != 0) {
		errno_kept kept;
		/* The text shows a refused request as ioctl's own -1. */
		log_err("Get Backup Stats failed: %d\n", -1);
		errno = kept.err;
		log_errno("ioctl");
		return -1;
	}
	return 0;
}

static void add_backup_log(report_buf *r, const backup_stats_t &b)
{
	u64_t ddr_offset = u64_t{b.b_ddr_offset} * 8;
	report_add(r, ",\"backupLog\":{");
	report_add(r, "\"backupStatus\":\"%s\"", b.b_completed ? "Completed" : "INCOMPLETE");
	report_add(r, ",\"ioErrorCount\":\"%u\"", b.b_err_count);
	report_add(r, ",\"dramOffset\":\"%llu MB\"",
		   static_cast<unsigned long long>(ddr_offset >> 20));
	for (u32_t i = 0; i < 4; i++)
		report_add(r,
			   ",\"progress%uPercent\":\"%u s (minIOTime: %u us, maxIOTime: %u us)\"",
			   25 * i, b.b_start_time[i], b.b_min_time[i], b.b_max_time[i]);
	report_add(r, ",\"ssdFlushTime\":\"%u s\"", b.b_ssd_flush_time);
	report_add(r, ",\"backupEnd\":\"%u s\"", b.b_end_time);
	report_add(r, ",\"supercapDuration\":\"%u s\"", b.b_alive_time);
	report_add(r, ",\"supercapStartVoltage\":\"%u mV\"", b.b_start_scap_vol);
	report_add(r, ",\"supercapEndVoltage\":\"%u mV\"", b.b_end_scap_vol);
	report_add(r, ",\"dramSingleBitErrors\":\"%u\"", b.b_sbe_cnt);
	report_add(r, ",\"dramMultiBitErrors\":\"%u\"", b.b_dbe_cnt);
	report_add(r, "}");
}

int ruk_print_backup_log(int fd, char *buffer, u32_t length)
{
	backup_stats_t b;
	if (read_backup_stats(fd, &b) != 0)
		return ruk_internal::fail_errno();
	report_buf r{buffer, length, 0};
	add_backup_log(&r, b);
	return static_cast<int>(r.count);
}

static void add_serial_numbers(report_buf *r, const ruk_info_t &info, int board_major)
{
	report_add(r, "\"serialNumbers\":{");
	report_add(r, "\"device\":\"%s\"", json_text(info.r_sn, sizeof(info.r_sn)).c_str());
	if (board_major <= LAST_BOARD_WITH_SSD_SN)
		report_add(r, ",\"ssd\":\"%s\"",
			   json_text(info.r_ssd_sn, sizeof(info.r_ssd_sn)).c_str());
	report_add(r, "}");
}

static void add_versions(report_buf *r, const ruk_info_t &info, const ruk_drv_version_t &drv,
			 int board_major, int board_minor)
{
	/* The firmware text is terminated by the firmware; do not trust it to be. */
	std::string fw_ver = json_text(info.r_fw_ver, sizeof(info.r_fw_ver));
	std::string ssd_fw = json_text(info.r_ssd_fw_ver, sizeof(info.r_ssd_fw_ver));

	report_add(r, ",\"versions\":{");
	report_add(r, "\"driver\":\"%u.%u.%u\"", drv.r_drv_major, drv.r_drv_minor,
		   drv.r_drv_bugfix);
	report_add(r, ",\"firmware\":\"%s\"", fw_ver.c_str());
	report_add(r, ",\"ssdFirmware\":\"%s\"", ssd_fw.c_str());
	report_add(r, ",\"eepromRevision\":\"%u\"", info.r_eeprom_ver);
	report_add(r, ",\"ddrConfigurationRevision\":\"%u\"", info.r_ddr_cfg_ver);
	report_add(r, ",\"boardRevision\":\"%u.%u\"", static_cast<unsigned>(board_major),
		   static_cast<unsigned>(board_minor));
	report_add(r, "}");
}

static void add_clock_settings(report_buf *r, const ruk_info_t &info)
{
	report_add(r, ",\"clockSettings\":{");
	report_add(r, "\"ddr\":\"%u MHz\"", info.r_dclk);
	report_add(r, ",\"internalBus\":\"%u MHz\"", info.r_tclk);
	report_add(r, ",\"socCPU\":\"%u MHz\"", info.r_pclk);
	report_add(r, "}");
}

static void add_uptime(report_buf *r, const ruk_info_t &info)
{
	char text[RUK_TIME_TEXT_LEN];
	report_add(r, ",\"firmwareUptime\":{");
	text[0] = '\0';
	ruk_relative_time2str(info.r_uptime, text, sizeof(text));
	report_add(r, "\"time\":\"%s\"", text);
	if (info.r_host_time != 0) {
		ruk_uptime_to_str(info.r_host_time, text, sizeof(text));
		report_add(r, ",\"calendarTime\":\"%s\"", text);
	}
	report_add(r, "}");
}

static void add_status(report_buf *r, const ruk_info_t &info)
{
	report_add(r, ",\"status\":{");
	report_add(r, "\"flags\":\"%08X\"", info.r_flags);
	r->count += print_status_flags(r->tail(), r->room(), info.r_flags);
	report_add(r, "}");
}

/* A card that reports no design capacitance gets 0 rather than a division by zero. */
u32_t ruk_capacitance_hundredths(const ruk_info_t *info)
{
	if (info->r_sc_design_cap == 0)
		return 0;
	return u32_t{info->r_sc_cap} * 10000 / info->r_sc_design_cap;
}

/* A reserve larger than the DRAM wraps, as the report always showed it. */
u32_t ruk_dram_usable_kb(const ruk_info_t *info)
{
	return info->r_dram_size - info->r_dram_rsvd_size;
}

void ruk_info_serial(const ruk_info_t *info, char *serial)
{
	memcpy(serial, info->r_sn, sizeof(info->r_sn));
	rc_check_sn(serial, sizeof(info->r_sn));
	serial[sizeof(info->r_sn) - 1] = '\0';
}

static void add_supercap(report_buf *r, const ruk_info_t &info, const ruk_status_t &st,
			 u32_t verbose)
{
	report_add(r, ",\"supercap\":{");
	report_add(r, "\"status\":\"%s\"", text_at(g_scap_status, st.r_scap_stat));
	report_add(r, ",\"currentCharge\":\"%u mV\"", info.r_sc_vol);
	report_add(r, ",\"expectedCharge\":\"%u mV\"", info.r_sc_exp_vol);
	report_add(r, ",\"chargePercent\":\"%u\"", st.r_scap_charge);
	if (info.r_sc_cap != 0) {
		u32_t p = ruk_capacitance_hundredths(&info);
		report_add(r, ",\"capacitance\":\"%u F\"", info.r_sc_cap);
		report_add(r, ",\"capacitancePercent\":\"%u.%02u\"", p / 100, p % 100);
		r->count += print_scap_health(r->tail(), r->room(), info.r_sc_life);
	} else {
		report_add(r, ",\"capacitance\":\"Health Check Not Done\"");
	}
	report_add(r, ",\"designCap\":\"%u F\"", info.r_sc_design_cap);
	if (info.r_flags & RUK_FLAG_HCHK_RUNNING)
		report_add(r, ",\"healthCheck\":\"In Progress (%u %% complete)\"",
			   info.r_sc_calib_progress);
	if (info.r_sc_next_hchk != 0) {
		char text[RUK_TIME_TEXT_LEN];
		ruk_uptime_to_str(info.r_sc_next_hchk, text, sizeof(text));
		report_add(r, ",\"nextHealthCheck\":\"%s\"", text);
	}
	if (verbose) {
		report_add(r, ",\"maximumVoltage\":\"%u mV\"", info.r_sc_max_vout);
		report_add(r, ",\"minimumVoltage\":\"%u mV\"", info.r_sc_min_vout);
		report_add(r, ",\"trimVoltage\":\"%d mV\"", info.r_sc_trim_vout);
	}
	report_add(r, "}");
}

static void add_dram(report_buf *r, const ruk_info_t &info, const ruk_status_t &st)
{
	report_add(r, ",\"dram\":{");
	report_add(r, "\"size\":\"%u KB\"", info.r_dram_size);
	report_add(r, ",\"usableSize\":\"%u KB\"", ruk_dram_usable_kb(&info));
	report_add(r, ",\"memoryTest\":\"%s\"", text_at(g_memtest_status, st.r_post_res));
	report_add(r, ",\"singleBitErrors\":\"%u\"", info.r_dram_sbe);
	report_add(r, ",\"multiBitErrors\":\"%u\"", info.r_dram_dbe);
	report_add(r, "}");
}

static void add_ssd(report_buf *r, const ruk_info_t &info, const ruk_status_t &st)
{
	report_add(r, ",\"ssd\":{");
	report_add(r, "\"status\":\"%s\"", text_at(g_ssd_status, st.r_ssd_stat));
	report_add(r, ",\"averageEraseCount\":\"%u\"", info.r_ssd_avg_erase_cnt);
	report_add(r, ",\"programErrorCount\":\"%u\"", info.r_ssd_prg_err_cnt);
	report_add(r, ",\"eraseErrorCount\":\"%u\"", info.r_ssd_erase_err_cnt);
	report_add(r, ",\"defectiveBlocks\":\"%u (8MB each)\"", info.r_ssd_defect_blks);
	report_add(r, "}");
}

static void add_temperature(report_buf *r, const ruk_info_t &info, u32_t verbose)
{
	report_add(r, ",\"temperature\":{");
	report_add(r, "\"current\":\"%u C\"", info.r_board_temp);
	report_add(r, ",\"average\":\"%u C\"", info.r_temp_avg);
	report_add(r, ",\"maximum\":\"%u C\"", info.r_temp_max);
	report_add(r, ",\"minimum\":\"%u C\"", info.r_temp_min);
	if (verbose)
		report_add(r, ",\"alertTemperature\":\"%u C\"", info.r_temp_alert);
	report_add(r, "}");
}

/* A failed request's message and result; errno stays the request's. */
static int request_failed(int ret, const char *what)
{
	errno_kept kept;
	log_err("%s\n", what);
	errno = kept.err;
	log_errno("ioctl");
	return ret;
}

int ruk_print_info(int fd, char *buffer, u32_t length, u32_t verbose)
{
	ruk_drv_version_t drv;
	memset(&drv, 0, sizeof(drv));
	int ret = ruk_internal::ruk_ioctl(fd, RUK_IOC_DRV_VERSION, &drv);
	if (ret != 0)
		return request_failed(ret, "DRV_VERSION call failed!");

	int board_major = 0, board_minor = 0;
	{
		card_lock_guard lock(fd);
		if (!lock.held())
			return ruk_internal::fail_errno();
		ret = ruk_read_board_id(fd, &board_major, &board_minor);
		if (ret < 0)
			return ret;
	}

	ruk_info_t info;
	memset(&info, 0, sizeof(info));
	ret = ruk_get_info(fd, &info);
	if (ret != 0)
		return ret;

	u64_t word = 0;
	ret = ruk_internal::ruk_ioctl(fd, RUK_IOC_GET_STATUS, &word);
	if (ret != 0)
		return request_failed(ret, "Get dev status failed!");
	ruk_status_t st;
	u32_t low = static_cast<u32_t>(word);
	memcpy(&st, &low, sizeof(st));

	/* Data that is not valid calls for everything that may explain why. */
	u32_t explain = verbose != 0 || (info.r_flags & RUK_FLAG_DATA_INVALID) != 0 ? 1 : 0;
	backup_stats_t backup;
	if (explain && read_backup_stats(fd, &backup) != 0)
		return ruk_internal::fail_errno();

	char sn[sizeof(info.r_sn)];
	ruk_info_serial(&info, sn);
	memcpy(info.r_sn, sn, sizeof(sn));

	report_buf r{buffer, length, 0};
	report_add(&r, "{");
	add_serial_numbers(&r, info, board_major);
	add_versions(&r, info, drv, board_major, board_minor);
	if (verbose)
		add_clock_settings(&r, info);
	add_uptime(&r, info);
	add_status(&r, info);
	add_supercap(&r, info, st, explain);
	add_dram(&r, info, st);
	add_ssd(&r, info, st);
	report_add(&r, ",\"events\":{");
	report_add(&r, "\"unread\":\"%u\"", info.r_events_unread);
	report_add(&r, "}");
	add_temperature(&r, info, explain);
	if (explain)
		add_backup_log(&r, backup);
	report_add(&r, "}");
	return 0;
}
