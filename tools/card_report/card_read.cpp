/*
 * Reading one card. The card is opened, asked the same requests the device
 * report asks (device information, driver version, status, backup
 * statistics) and closed again: any of them failing makes the card not up,
 * with the request and the system's words as the reason, since a partial
 * reading would pass stale or zeroed values for real ones. The device
 * information goes first: it names the card, so a card whose later
 * requests fail keeps its serial label. Only the board revision and the
 * firmware record's versions (and whether a written firmware waits for
 * its reset) need the flash window, so only they take the
 * card's lock; a card held past the card timeout is still up, marked busy
 * and without them. A revision the board data does not give, or a record
 * with no valid copy, is left out as well; the library tells those from a
 * read that failed, and a window that cannot be used is a read error,
 * never a value left out in silence. Nothing here consumes events or
 * writes the card: the unread count is the information record's, as the
 * report shows it.
 */
#include <errno.h>
#include <glob.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "card_open.h"
#include "card_sample.h"
#include "card_text.h"
#include "ruklib.h"

namespace {

card_sample failed(card_sample s, const char *request, int err)
{
	s.up = false;
	s.busy = false;
	s.error = std::string(request) + ": " + strerror(err);
	return s;
}

double volts(double millivolts)
{
	return millivolts / 1000.0;
}

void fill_info(card_sample &s, const ruk_info_t &info, int64_t now)
{
	s.read_time = now;
	s.serial = card_serial(info);
	s.firmware = valid_text(info.r_fw_ver, sizeof(info.r_fw_ver));
	s.ssd_firmware = valid_text(info.r_ssd_fw_ver, sizeof(info.r_ssd_fw_ver));
	s.eeprom = std::to_string(info.r_eeprom_ver);
	s.ddr_config = std::to_string(info.r_ddr_cfg_ver);
	s.uptime_seconds = info.r_uptime;

	s.supercap_voltage = volts(info.r_sc_vol);
	s.supercap_expected_voltage = volts(info.r_sc_exp_vol);
	s.supercap_min_voltage = volts(info.r_sc_min_vout);
	s.supercap_max_voltage = volts(info.r_sc_max_vout);
	s.supercap_trim_voltage = volts(info.r_sc_trim_vout);
	s.supercap_design_capacitance = info.r_sc_design_cap;
	if (info.r_sc_cap != 0) {
		s.supercap_capacitance = info.r_sc_cap;
		s.supercap_capacitance_ratio = ruk_capacitance_hundredths(&info) / 10000.0;
		s.supercap_health = info.r_sc_life;
	}
	s.flags = info.r_flags;
	s.health_check_running = (info.r_flags & RUK_FLAG_HCHK_RUNNING) != 0;
	if (s.health_check_running)
		s.health_check_progress_ratio = info.r_sc_calib_progress / 100.0;
	if (info.r_sc_next_hchk != 0)
		s.next_health_check = ruk_stamp_unix_time(info.r_sc_next_hchk, info.r_uptime, now);

	s.dram_size = 1024.0 * info.r_dram_size;
	s.dram_usable_size = 1024.0 * ruk_dram_usable_kb(&info);
	s.dram_single_bit_errors = info.r_dram_sbe;
	s.dram_multi_bit_errors = info.r_dram_dbe;

	s.ssd_average_erase_count = info.r_ssd_avg_erase_cnt;
	s.ssd_program_errors = info.r_ssd_prg_err_cnt;
	s.ssd_erase_errors = info.r_ssd_erase_err_cnt;
	s.ssd_defective_blocks = info.r_ssd_defect_blks;

	s.events_unread = info.r_events_unread;

	s.temperature = info.r_board_temp;
	s.temperature_average = info.r_temp_avg;
	s.temperature_max = info.r_temp_max;
	s.temperature_min = info.r_temp_min;
	s.temperature_alert = info.r_temp_alert;
}

void fill_status(card_sample &s, const ruk_status_t &st)
{
	s.supercap_state = st.r_scap_stat;
	s.supercap_charge_ratio = st.r_scap_charge / 100.0;
	s.memory_test = st.r_post_res;
	s.ssd_state = st.r_ssd_stat;
}

void fill_backup(card_sample &s, const backup_stats_t &b)
{
	s.backup_completed = b.b_completed != 0;
	s.backup_io_errors = b.b_err_count;
	s.backup_duration = b.b_end_time;
	s.backup_flush_duration = b.b_ssd_flush_time;
	s.backup_supercap_duration = b.b_alive_time;
	s.backup_supercap_start_voltage = volts(b.b_start_scap_vol);
	s.backup_supercap_end_voltage = volts(b.b_end_scap_vol);
	s.backup_dram_single_bit_errors = b.b_sbe_cnt;
	s.backup_dram_multi_bit_errors = b.b_dbe_cnt;
}

/* The values read through the flash window, under the card's lock: 0 or errno. */
int read_flash_values(int fd, const char *running, card_sample &s)
{
	int major = 0, minor = 0;
	int known = ruk_read_board_id(fd, &major, &minor);
	if (known == 0)
		s.board_revision = dotted(major, minor);
	else if (known < 0)
		return -known;
	char pkg[FW_VER_LEN + 1], boot[FW_VER_LEN + 1];
	int rec = ruk_get_rec_versions(fd, pkg, boot);
	if (rec == 0) {
		s.package = valid_text(pkg, sizeof(pkg));
		s.bootloader = valid_text(boot, sizeof(boot));
	} else if (rec < 0) {
		return -rec;
	}
	char waiting[FW_VER_LEN + 1];
	int pending = ruk_get_reset_pending(fd, running, waiting);
	if (pending < 0)
		return -pending;
	s.reset_pending = pending == 1;
	s.waiting_firmware = valid_text(waiting, sizeof(waiting));
	return 0;
}

}  // namespace

card_sample read_card(const std::string &node, std::chrono::steady_clock::time_point lock_deadline)
{
	card_sample s;
	s.node = node;
	card_open card(node);
	if (card.fd < 0) {
		s.up = false;
		s.error = card.error();
		return s;
	}
	int fd = card.fd;

	ruk_info_t info;
	memset(&info, 0, sizeof(info));
	int ret = ruk_get_info(fd, &info);
	if (ret != 0)
		return failed(s, "GET_INFO", -ret);
	fill_info(s, info, time(nullptr));

	ruk_drv_version_t drv;
	if (int err = ruk_get_drv_version(fd, &drv); err != 0)
		return failed(s, "DRV_VERSION", -err);
	s.driver = std::to_string(drv.r_drv_major) + "." + std::to_string(drv.r_drv_minor) + "." +
		   std::to_string(drv.r_drv_bugfix);

	ruk_status_t st;
	ret = ruk_get_status(fd, &st);
	if (ret != 0)
		return failed(s, "GET_STATUS", -ret);
	fill_status(s, st);

	backup_stats_t b;
	if (int err = ruk_get_backup_stats(fd, &b); err != 0)
		return failed(s, "GET_BACKUP_STATS", -err);
	fill_backup(s, b);

	/* Last, so that a card that cannot answer never waits for the lock. */
	auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
		lock_deadline - std::chrono::steady_clock::now());
	ret = ruk_lock_card_within(fd, static_cast<long>(wait.count()));
	if (ret != 0) {
		if (ret != -ETIME)
			return failed(s, "flock", -ret);
		s.busy = true;
	} else {
		int err = read_flash_values(fd, info.r_fw_ver, s);
		ruk_unlock_card(fd);
		if (err != 0)
			return failed(s, "flash window", err);
	}
	s.up = true;
	return s;
}

/* The driver numbers its nodes from 0; nodes past these are still listed. */
static constexpr int PROBED_NODES = 32;

std::vector<std::string> find_card_nodes()
{
	std::vector<std::string> nodes;
	glob_t g{};
	if (glob("/dev/tvruk[0-9]*", 0, nullptr, &g) == 0) {
		for (size_t i = 0; i < g.gl_pathc; i++)
			nodes.emplace_back(g.gl_pathv[i]);
	}
	globfree(&g);
	/*
	 * Asked for by name as well: a node that answers stat but is not in the
	 * directory listing (the emulated card's) is a card all the same.
	 */
	for (int i = 0; i < PROBED_NODES; i++) {
		std::string node = "/dev/tvruk" + std::to_string(i);
		struct stat st;
		if (stat(node.c_str(), &st) == 0 && S_ISCHR(st.st_mode) &&
		    std::find(nodes.begin(), nodes.end(), node) == nodes.end())
			nodes.push_back(node);
	}
	/* In number order: tvruk2 before tvruk10. */
	auto before = [](const std::string &a, const std::string &b) {
		return a.size() != b.size() ? a.size() < b.size() : a < b;
	};
	std::sort(nodes.begin(), nodes.end(), before);
	return nodes;
}

size_t scrape_result::failing() const
{
	auto down = [](const card_sample &c) { return !c.up; };
	return static_cast<size_t>(std::count_if(cards.begin(), cards.end(), down));
}
