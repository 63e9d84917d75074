/*
 * A new card folder. The default card is healthy and ready for writes, with
 * plausible values in every record, a few events in the NVSRAM ring, some
 * thermal history, calibration values, non-zero registers and the flash of
 * card_flash.h, so that each report of the tools has something to show and
 * the versions the firmware reports are the ones its memories hold. Every
 * value is fixed and the firmware's clock stands still, so transcripts can
 * rely on them. A blank card has zeroed records, erased flash and EEPROM,
 * and no DRAM.
 */
#include "card/card_create.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_util.h"
#include "base/str_cat.h"
#include "card/board_data.h"
#include "card/card_flash.h"
#include "card/card_layout.h"

namespace {

void set_text(char *field, size_t size, std::string_view text)
{
	std::memset(field, 0, size);
	std::memcpy(field, text.data(), std::min(size, text.size()));
}

// Fills a text field with blanks first, as the SSD pads its identify texts.
void set_padded(char *field, size_t size, const char *text)
{
	std::memset(field, ' ', size);
	std::memcpy(field, text, std::min(size, std::strlen(text)));
}

constexpr u32_t default_flags = RUK_FLAG_WRITE_READY | RUK_FLAG_SSD_CONNECTED |
				RUK_FLAG_SCAP_CONNECTED | RUK_FLAG_HOST_DMA_INIT |
				RUK_FLAG_ONLINE_HCHK_OK;

void default_info(ruk_info_t &i)
{
	set_text(i.r_sn, sizeof i.r_sn, board_default_sn);
	set_text(i.r_fw_ver, sizeof i.r_fw_ver, "RUK-FW 2.4.1");
	i.r_eeprom_ver = 3;
	i.r_ddr_cfg_ver = 7;
	i.r_dclk = 800;
	i.r_tclk = 250;
	i.r_pclk = 1000;
	i.r_flags = default_flags;
	i.r_uptime = 93784;  // 1 day 02:03:04
	i.r_sc_vol = 4900;
	i.r_sc_exp_vol = 5000;
	i.r_sc_cap = 38;
	i.r_sc_design_cap = 40;
	i.r_sc_nr_calib = 3;
	i.r_sc_max_alive = 45;
	i.r_sc_min_alive = 38;
	i.r_sc_avg_alive = 41;
	i.r_sc_life = RUK_SC_VERY_GOOD;
	set_padded(i.r_ssd_sn, sizeof i.r_ssd_sn, "RS2411A0457");
	set_padded(i.r_ssd_fw_ver, sizeof i.r_ssd_fw_ver, "SF3.1.0");
	i.r_ssd_defect_blks = 2;
	i.r_ssd_avg_erase_cnt = 117;
	i.r_dram_size = 8u << 20;         // 8 GiB in KB
	i.r_dram_rsvd_size = 64u << 10;   // 64 MiB kept by the firmware
	i.r_power_loss_count = 4;
	i.r_backup_count = 4;
	i.r_events_unread = 2;
	i.r_board_temp = 41;
	i.r_sc_min_vout = 4500;
	i.r_sc_max_vout = 5100;
	i.r_sc_trim_vout = 25;
	i.r_sc_next_hchk = 1296000;       // 15 days after start
	i.r_temp_avg = 40;
	i.r_temp_max = 52;
	i.r_temp_min = 31;
	i.r_temp_alert = 75;
	i.r_temp_max_ts = 14;
	i.r_temp_min_ts = 4;
}

void default_backup(backup_stats_t &b)
{
	const u16_t start[4] = {0, 3, 6, 9};
	const u16_t max_t[4] = {850, 900, 870, 910};
	const u16_t min_t[4] = {40, 42, 41, 40};
	for (int q = 0; q < 4; q++) {
		b.b_start_time[q] = start[q];
		b.b_max_time[q] = max_t[q];
		b.b_min_time[q] = min_t[q];
	}
	b.b_end_time = 12;
	b.b_completed = 1;
	b.b_flush_count = 1;
	b.b_alive_time = 35;
	b.b_start_scap_vol = 4900;
	b.b_end_scap_vol = 3100;
	b.b_ddr_offset = 0x40000000;  // the whole 8 GiB, in 8-byte units
	b.b_ssd_flush_time = 1;
}

struct charger_default {
	u8_t cmd;
	u16_t value;
};

// LINEAR VOUT with exponent -13 (VOUT_MODE 0x13) and LINEAR11 words.
constexpr charger_default charger_defaults[] = {
	{0x20, 0x0013},  // VOUT_MODE: linear, exponent -13
	{0x21, 0xA000},  // VOUT_COMMAND 5.0 V
	{0x24, 0xA99A},  // VOUT_MAX 5.3 V
	{0x25, 0xA333},  // VOUT_MARGIN_HIGH 5.1 V
	{0x26, 0x999A},  // VOUT_MARGIN_LOW 4.8 V
	{0x27, 0x0001},  // VOUT_TRANSITION_RATE 1 mV/ms
	{0x40, 0xB000},  // VOUT_OV_FAULT_LIMIT 5.5 V
	{0x44, 0x8000},  // VOUT_UV_FAULT_LIMIT 4.0 V
	{0x46, 0xF008},  // IOUT_OC_FAULT_LIMIT 2.0 A
	{0x88, 0xE0C0},  // READ_VIN 12.0 V
	{0x8B, 0x9CCD},  // READ_VOUT 4.9 V
	{0x8C, 0xE008},  // READ_IOUT 0.5 A
};

constexpr ruk_event_t default_events[] = {
	{0, 59, 0, 0, 0},          // event log initialized (already consumed)
	{2, 46, 0, 0, 1},          // firmware boot-up, cold boot
	{35, 32, 0, 0, default_flags},  // device write ready
};

// Register values of a running card: an identification word, the three DMA
// engines idle (bit 31 clear: not stuck) and a few counting blocks.
struct reg_fill {
	u32_t offset;
	u32_t count;
	u32_t first;
	u32_t step;
};

constexpr reg_fill reg_defaults[] = {
	{0x00000, 1, 0x52554B31, 0},
	{0x00904, 1, 0x00000001, 0},
	{0x60904, 1, 0x00000001, 0},
	{0x70904, 1, 0x00000001, 0},
	{0x10010, 1, 0x00290003, 0},
	{0x10100, 8, 0x00010000, 0x100},
	{0x20000, 33, 0xA0000000, 4},
	{0x80000, 128, 0x80000000, 1},
	{0xF1400, 139, 0x0F140000, 4},
};

// Calibration block in the NVSRAM: 32-bit big-endian values at 4 x index.
constexpr u32_t calib_first = 256, calib_last = 383;
constexpr u32_t calib_cap = 265, calib_vtrim = 271, calib_vmin = 272;

void put_be32(u8_t *p, u32_t v)
{
	p[0] = static_cast<u8_t>(v >> 24);
	p[1] = static_cast<u8_t>(v >> 16);
	p[2] = static_cast<u8_t>(v >> 8);
	p[3] = static_cast<u8_t>(v);
}

bool folder_usable(const std::string &dir, std::string &err)
{
	if (::mkdir(dir.c_str(), 0755) == 0)
		return true;
	if (errno != EEXIST) {
		err = "cannot create " + dir + ": " + std::strerror(errno);
		return false;
	}
	DIR *d = ::opendir(dir.c_str());
	if (!d) {
		err = "cannot use " + dir + ": " + std::strerror(errno);
		return false;
	}
	bool empty = true;
	while (dirent *e = ::readdir(d))
		if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
			empty = false;
	::closedir(d);
	if (!empty)
		err = dir + " exists and is not empty";
	return empty;
}

bool write_new(const std::string &path, const std::string &data, std::string &err)
{
	unique_fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
	if (!f.ok() || !pwrite_all(f.fd, data.data(), data.size(), 0)) {
		err = "cannot write " + path + ": " + std::strerror(errno);
		return false;
	}
	return true;
}

std::string nvsram_image(bool blank)
{
	std::string img(card_nvsram_size, '\0');
	if (blank)
		return img;
	u8_t *p = reinterpret_cast<u8_t *>(img.data());
	for (u32_t i = calib_first; i <= calib_last; i++)
		put_be32(p + 4 * i, 0xFFFFFFFF);
	put_be32(p + 4 * calib_cap, 40);
	put_be32(p + 4 * calib_vtrim, 0);
	put_be32(p + 4 * calib_vmin, 0xFFFFFFFF);  // minimum charging voltage not calibrated
	for (size_t i = 0; i < std::size(default_events); i++)
		std::memcpy(p + card_ring_offset + i * sizeof(ruk_event_t), &default_events[i],
			    sizeof(ruk_event_t));
	return img;
}

std::string regs_image(bool blank)
{
	std::string img(card_regs_size, '\0');
	if (blank)
		return img;
	for (const reg_fill &r : reg_defaults)
		for (u32_t i = 0; i < r.count; i++) {
			u32_t v = r.first + i * r.step;
			std::memcpy(img.data() + r.offset + 4 * i, &v, 4);  // little-endian registers
		}
	return img;
}

std::string eeprom_image(bool blank, const ruk_info_t &info)
{
	std::string img(card_eeprom_size, '\xff');
	if (blank)
		return img;
	std::memcpy(img.data(), "RUKE", 4);
	img[card_eeprom_ver_at] = static_cast<char>(info.r_eeprom_ver);
	img[5] = 1;
	std::memcpy(img.data() + 8, info.r_sn, std::strlen(info.r_sn));
	return img;
}

}  // namespace

void card_defaults(card_state &card)
{
	card = card_state{};
	card_records &r = card.rec;
	default_info(r.info);
	r.status = {DRAM_POST_SUCCESS, SSD_CONNECTED, SCAP_CHARGED, 100};
	r.write_ready = 1;
	default_backup(r.backup);
	r.drv.r_drv_major = 1;
	r.drv.r_drv_minor = 2;
	r.drv.r_drv_bugfix = 3;
	r.events = {card_ring_offset, 0, 2, card_ring_entries};
	r.validity.data_valid = 1;
	r.attr = {0, 1209600, 75};  // online check at cold boot, every 2 weeks, 75 C
	const u32_t adc[card_adc_channels] = {4900, 2450, 2450, 12010, 3302, 1801, 1199, 0};
	std::memcpy(r.scap.adc, adc, sizeof adc);
	r.scap.hchk_type = 1;
	r.scap.hchk_secs = 60;
	r.scap.hchk_cap = r.info.r_sc_cap;  // a new check finds the supercap as the last one did
	r.fw.last_uptime = r.info.r_uptime;
	r.aio = {0, ~u64_t{0}};
	// About what a PCIe Gen3 x4 card moves, with a typical per-request setup.
	r.dma = {3000, 10, 0, 0};
	set_padded(r.ssd.model, sizeof r.ssd.model, "RUK-SSD 256G");
	r.ssd.capacity_gb = 256;
	for (const charger_default &c : charger_defaults)
		r.charger[c.cmd] = c.value;
	for (u32_t h = 1; h <= 3; h++) {
		ruk_temprec_t t{};
		t.rt_time = h * 3600;
		t.rt_avg_temp = 39 + h;
		t.rt_max_temp = 43 + h;
		t.rt_min_temp = 35 + h;
		t.rt_max_ts = 14;
		t.rt_min_ts = 4;
		card.thermal.push_back(t);
	}
}

namespace {

bool make_card(const std::string &dir, bool blank, std::string_view sn, std::string &err)
{
	card_state card{};
	if (!blank) {
		card_defaults(card);
		set_text(card.rec.info.r_sn, sizeof card.rec.info.r_sn, sn);
	}
	if (!folder_usable(dir, err))
		return false;
	if (!write_new(card_path(dir, card_flash_file), card_flash_image(blank, sn), err) ||
	    !write_new(card_path(dir, card_nvsram_file), nvsram_image(blank), err) ||
	    !write_new(card_path(dir, card_regs_file), regs_image(blank), err) ||
	    !write_new(card_path(dir, card_eeprom_file), eeprom_image(blank, card.rec.info), err) ||
	    !write_new(card_path(dir, card_lock_file), "", err) ||
	    !write_new(card_path(dir, card_log_file), "", err) ||
	    !write_new(card_path(dir, card_memory_file), "", err))
		return false;
	// The DRAM is a sparse file: only what the host writes takes space.
	if (::truncate(card_path(dir, card_memory_file).c_str(),
		       static_cast<off_t>(u64_t{card.rec.info.r_dram_size} * 1024)) != 0) {
		err = cat("cannot size ", card_path(dir, card_memory_file), ": ", std::strerror(errno));
		return false;
	}
	return card_save(dir, card, err);
}

}  // namespace

bool card_create(const std::string &dir, bool blank, std::string &err)
{
	return make_card(dir, blank, board_default_sn, err);
}

bool card_create_with_serial(const std::string &dir, std::string_view sn, std::string &err)
{
	// Checked before the folder is made: a refused serial leaves nothing behind.
	return board_serial_valid(sn, err) && make_card(dir, false, sn, err);
}
