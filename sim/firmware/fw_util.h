/*
 * Helpers shared by the request handlers: copying the request's record in
 * and out of the caller, and the handler declarations of every family.
 */
#ifndef RUKSIM_FW_UTIL_H
#define RUKSIM_FW_UTIL_H

#include <cerrno>

#include "firmware/firmware.h"
#include "firmware/usermem.h"

template <typename T>
int arg_in(const request_ctx &c, T &rec)
{
	return copy_from_user(&rec, c.arg, sizeof rec);
}

template <typename T>
int arg_out(const request_ctx &c, const T &rec)
{
	return copy_to_user(c.arg, &rec, sizeof rec);
}

// fw_events.cpp: an event stamped with the firmware's uptime, appended to the
// ring (dropped when the ring cannot take it, as the firmware would).
void fw_event(request_ctx &c, u16_t num, u32_t data);

// fw_hchk.cpp: the supercap health check. hchk_update moves a running check
// on to the firmware's present uptime and completes it when its time is up.
int fw_scap_hchk_start(request_ctx &c);
void hchk_update(request_ctx &c);
// info.r_sc_next_hchk for a check due `period` seconds after `uptime`:
// 0 (none) for no period or one past what the card's time stamps count as
// time since its start.
u32_t hchk_next(u32_t uptime, u32_t period);

// fw_boot.cpp: resets restart the firmware, which then runs entry 0 of the
// firmware record and reads its components' versions.
int fw_fw_reset(request_ctx &c);
int fw_hard_reset(request_ctx &c);

// fw_query.cpp: records and texts read out of the card.
int fw_get_info(request_ctx &c);
int fw_get_status(request_ctx &c);
int fw_get_backup_stats(request_ctx &c);
int fw_drv_version(request_ctx &c);
int fw_data_validity(request_ctx &c);
int fw_get_err_blks(request_ctx &c);
int fw_get_fw_ver(request_ctx &c);
int fw_dma_dump(request_ctx &c);
int fw_get_dev_count(request_ctx &c);
int fw_ping(request_ctx &c);

// fw_events.cpp: event ring, alerts and thermal log.
int fw_get_event_log(request_ctx &c);
int fw_set_event_rd_ptr(request_ctx &c);
int fw_wait_alerts(request_ctx &c);
int fw_get_alert(request_ctx &c);
int fw_clear_alert(request_ctx &c);
int fw_get_thermal_log(request_ctx &c);
int fw_clear_thermal_log(request_ctx &c);

// fw_control.cpp: latched error, attributes, settings, injection.
int fw_clear_error(request_ctx &c);
int fw_set_attr(request_ctx &c);
int fw_get_attr(request_ctx &c);
int fw_forced_ecc_on(request_ctx &c);
int fw_forced_ecc_off(request_ctx &c);
int fw_ddr_vol_select(request_ctx &c);
int fw_inject_error(request_ctx &c);
int fw_set_flash_window(request_ctx &c);

// fw_scap.cpp: supercap voltages, ADC channels and the PMBus charger.
int fw_get_scap_vol(request_ctx &c);
int fw_set_scap_vol(request_ctx &c);
int fw_read_scap_reg(request_ctx &c);
int fw_chrgr_read(request_ctx &c);
int fw_chrgr_write(request_ctx &c);

// fw_ssd.cpp: the backup SSD and backup/restore.
int fw_ssd_identify(request_ctx &c);
int fw_ssd_fw_update(request_ctx &c);
int fw_ssd_format(request_ctx &c);
int fw_ssd_trim(request_ctx &c);
int fw_backup(request_ctx &c);
int fw_restore(request_ctx &c);

// fw_regs_eeprom.cpp: registers and EEPROM.
int fw_reg_rw(request_ctx &c);
int fw_eeprom_read(request_ctx &c);
int fw_eeprom_update(request_ctx &c);

// fw_dram.cpp: host IO to the card's DRAM.
int fw_aio(request_ctx &c);
int fw_get_completed_id(request_ctx &c);
int fw_wait_completion(request_ctx &c);
int fw_io_test(request_ctx &c);

#endif
