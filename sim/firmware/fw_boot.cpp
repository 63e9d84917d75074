/*
 * Resets. Both restart the card's firmware: it logs why it went down, its
 * uptime starts again, the boot loader starts the firmware that entry 0 of
 * the firmware record names, and the firmware reads the versions of its
 * components (card_layout.h) and logs its boot. A firmware reset is warm;
 * a hard reset pulls the card's reset line, so it is a cold boot and also
 * brings back a firmware that stopped answering. The boot loader takes
 * copy 0 of the record when it is valid, else copy 1; without a valid
 * record, or with entry 0 free, it finds nothing new to start and the
 * firmware that ran before runs again (the emulator keeps no image to
 * check, only the version it names).
 */
#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/file_util.h"
#include "card/card_layout.h"
#include "firmware/fw_util.h"

namespace {

// Code in bits 24-31 of the hard-reset event: the host asked for it.
constexpr u32_t hard_reset_by_host = 1;

bool record_valid(const FW_REC &rec)
{
	return rec.rec_start_flag == FW_REC_START_FLAG && rec.rec_end_flag == FW_REC_END_FLAG;
}

void start_firmware(request_ctx &c)
{
	std::string flash = card_path(c.dir, card_flash_file);
	for (u32_t off : {FW_REC_COPY0_OFF, FW_REC_COPY1_OFF}) {
		FW_REC rec;
		if (!read_file_at(flash, &rec, sizeof rec, off) || !record_valid(rec))
			continue;
		const FW_ENT &ent = rec.rec_fw_ent[0];
		if ((ent.fw_ctrl_sta & 3) != 0) {
			static_assert(sizeof ent.fw_ver == sizeof c.card.rec.info.r_fw_ver);
			std::memcpy(c.card.rec.info.r_fw_ver, ent.fw_ver, sizeof ent.fw_ver);
		}
		return;
	}
}

void read_versions(request_ctx &c)
{
	ruk_info_t &info = c.card.rec.info;
	u8_t byte;
	if (read_file_at(card_path(c.dir, card_eeprom_file), &byte, 1, card_eeprom_ver_at))
		info.r_eeprom_ver = byte;
	if (read_file_at(card_path(c.dir, card_flash_file), &byte, 1, card_ddr_cfg_off))
		info.r_ddr_cfg_ver = byte;
	std::string ssd_fw;
	if (read_whole_file(card_path(c.dir, card_ssd_fw_file), ssd_fw) && !ssd_fw.empty()) {
		std::memset(info.r_ssd_fw_ver, 0, sizeof info.r_ssd_fw_ver);
		std::memcpy(info.r_ssd_fw_ver, ssd_fw.data(),
			    std::min<size_t>(ssd_fw.size(), card_ssd_ver_len));
	}
}

void restart(request_ctx &c, bool cold)
{
	card_records &r = c.card.rec;
	if (cold)
		fw_event(c, RUKEV_HARD_RESET, r.info.r_sc_vol | hard_reset_by_host << 24);
	else
		fw_event(c, RUKEV_CPU_RESET, 0);
	r.info.r_flags &= ~RUK_FLAG_HCHK_RUNNING;  // a running check is abandoned
	r.fw.silent = 0;
	r.info.r_uptime = card_boot_secs;
	r.fw.last_uptime = card_boot_secs;
	if (r.fw.clock != 0)
		r.fw.clock_base = static_cast<u64_t>(std::time(nullptr));
	start_firmware(c);
	read_versions(c);
	fw_event(c, RUKEV_FW_BOOTUP, cold ? 1 : 0);
	c.dirty = true;
}

}  // namespace

int fw_fw_reset(request_ctx &c)
{
	c.card.rec.counters.fw_reset++;
	restart(c, false);
	return 0;
}

int fw_hard_reset(request_ctx &c)
{
	c.card.rec.counters.hard_reset++;
	restart(c, true);
	return 0;
}
