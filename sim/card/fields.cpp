/*
 * The field tables of the card state and raw access to a field by its row.
 * Rows come from the include/ records (RUK_FIELD takes offset, size and
 * signedness from the member itself); the emulator's own records are
 * described the same way. Table order is the order of `ruksim show` and of
 * state.json.
 */
#include "card/fields.h"

#include <cstring>

namespace {

constexpr field_desc info_fields[] = {
	RUK_FIELD(ruk_info_t, r_sn),
	RUK_FIELD(ruk_info_t, r_fw_ver),
	RUK_FIELD(ruk_info_t, r_eeprom_ver),
	RUK_FIELD(ruk_info_t, r_ddr_cfg_ver),
	RUK_FIELD(ruk_info_t, r_dclk),
	RUK_FIELD(ruk_info_t, r_tclk),
	RUK_FIELD(ruk_info_t, r_pclk),
	RUK_FIELD(ruk_info_t, r_rsvd),
	RUK_FIELD(ruk_info_t, r_flags),
	RUK_FIELD(ruk_info_t, r_uptime),
	RUK_FIELD(ruk_info_t, r_sc_vol),
	RUK_FIELD(ruk_info_t, r_sc_exp_vol),
	RUK_FIELD(ruk_info_t, r_sc_cap),
	RUK_FIELD(ruk_info_t, r_sc_design_cap),
	RUK_FIELD(ruk_info_t, r_sc_calib_progress),
	RUK_FIELD(ruk_info_t, r_sc_nr_calib),
	RUK_FIELD(ruk_info_t, r_sc_max_alive),
	RUK_FIELD(ruk_info_t, r_sc_min_alive),
	RUK_FIELD(ruk_info_t, r_sc_avg_alive),
	RUK_FIELD(ruk_info_t, r_sc_life),
	RUK_FIELD(ruk_info_t, r_ssd_sn),
	RUK_FIELD(ruk_info_t, r_ssd_fw_ver),
	RUK_FIELD(ruk_info_t, r_ssd_state),
	RUK_FIELD(ruk_info_t, r_ssd_errors),
	RUK_FIELD(ruk_info_t, r_ssd_prg_err_cnt),
	RUK_FIELD(ruk_info_t, r_ssd_erase_err_cnt),
	RUK_FIELD(ruk_info_t, r_ssd_defect_blks),
	RUK_FIELD(ruk_info_t, r_ssd_avg_erase_cnt),
	RUK_FIELD(ruk_info_t, r_ssd_rsvd),
	RUK_FIELD(ruk_info_t, r_dram_size),
	RUK_FIELD(ruk_info_t, r_dram_rsvd_size),
	RUK_FIELD(ruk_info_t, r_dram_sbe),
	RUK_FIELD(ruk_info_t, r_dram_dbe),
	RUK_FIELD(ruk_info_t, r_dram_total_sbe),
	RUK_FIELD(ruk_info_t, r_dram_total_dbe),
	RUK_FIELD(ruk_info_t, r_power_loss_count),
	RUK_FIELD(ruk_info_t, r_backup_count),
	RUK_FIELD(ruk_info_t, r_data_loss_count),
	RUK_FIELD(ruk_info_t, r_fw_crash_count),
	RUK_FIELD(ruk_info_t, r_events_unread),
	RUK_FIELD(ruk_info_t, r_board_temp),
	RUK_FIELD(ruk_info_t, r_host_time),
	RUK_FIELD(ruk_info_t, r_sc_min_vout),
	RUK_FIELD(ruk_info_t, r_sc_max_vout),
	RUK_FIELD(ruk_info_t, r_sc_trim_vout),
	RUK_FIELD(ruk_info_t, r_sc_next_hchk),
	RUK_FIELD(ruk_info_t, r_sc_rsvd2),
	RUK_FIELD(ruk_info_t, r_sc_rsvd3),
	RUK_FIELD(ruk_info_t, r_sc_rsvd4),
	RUK_FIELD(ruk_info_t, r_temp_avg),
	RUK_FIELD(ruk_info_t, r_temp_max),
	RUK_FIELD(ruk_info_t, r_temp_min),
	RUK_FIELD(ruk_info_t, r_temp_alert),
	RUK_FIELD(ruk_info_t, r_temp_max_ts),
	RUK_FIELD(ruk_info_t, r_temp_min_ts),
};

// write_ready sits beside the status record in card_records, so its offset
// is taken relative to the record's base.
constexpr field_desc status_fields[] = {
	RUK_FIELD(ruk_status_t, r_post_res),
	RUK_FIELD(ruk_status_t, r_ssd_stat),
	RUK_FIELD(ruk_status_t, r_scap_stat),
	RUK_FIELD(ruk_status_t, r_scap_charge),
	{"write_ready", offsetof(card_records, write_ready) - offsetof(card_records, status),
	 sizeof(u32_t), 1, field_kind::unum, false, 0, nullptr, nullptr},
};

constexpr field_desc backup_fields[] = {
	RUK_FIELD(backup_stats_t, b_start_time),
	RUK_FIELD(backup_stats_t, b_end_time),
	RUK_FIELD(backup_stats_t, b_completed),
	RUK_FIELD(backup_stats_t, b_flush_count),
	RUK_FIELD(backup_stats_t, b_max_time),
	RUK_FIELD(backup_stats_t, b_min_time),
	RUK_FIELD(backup_stats_t, b_err_count),
	RUK_FIELD(backup_stats_t, b_alive_time),
	RUK_FIELD(backup_stats_t, b_start_scap_vol),
	RUK_FIELD(backup_stats_t, b_end_scap_vol),
	RUK_FIELD(backup_stats_t, b_ddr_offset),
	RUK_FIELD(backup_stats_t, b_sbe_cnt),
	RUK_FIELD(backup_stats_t, b_dbe_cnt),
	RUK_FIELD(backup_stats_t, b_ssd_flush_time),
	RUK_FIELD(backup_stats_t, b_ptr_mismatch),
	RUK_FIELD(backup_stats_t, b_ptr_mismatch_delay),
	RUK_FIELD(backup_stats_t, b_ssd_errs),
	RUK_FIELD(backup_stats_t, b_dma_errs),
};

// The reserved bytes of the driver version stay zero and are not listed.
constexpr field_desc drv_fields[] = {
	RUK_FIELD(ruk_drv_version_t, r_drv_major),
	RUK_FIELD(ruk_drv_version_t, r_drv_minor),
	RUK_FIELD(ruk_drv_version_t, r_drv_bugfix),
};

constexpr field_desc events_fields[] = {
	RUK_FIELD(event_log_t, e_nvsram_offset),
	RUK_FIELD(event_log_t, e_rd_ptr),
	RUK_FIELD(event_log_t, e_wr_ptr),
	RUK_FIELD(event_log_t, e_max_events),
};

constexpr field_desc validity_fields[] = {
	RUK_FIELD(sim_validity, data_valid),
	RUK_FIELD(sim_validity, backup_err),
	RUK_FIELD(sim_validity, restore_err),
};

constexpr field_desc attr_fields[] = {
	RUK_FIELD(sim_attrs, offline_hchk_on_coldboot),
	RUK_FIELD(sim_attrs, scap_healthcheck_schedule),
	RUK_FIELD(sim_attrs, thermal_alert_temp),
};

constexpr field_desc scap_fields[] = {
	RUK_FIELD(sim_scap, adc),
	RUK_FIELD(sim_scap, hchk_type),
	RUK_FIELD(sim_scap, hchk_secs),
	RUK_FIELD(sim_scap, hchk_start),
	RUK_FIELD(sim_scap, hchk_cap),
};

constexpr field_desc alert_fields[] = {
	RUK_FIELD(sim_alert, cause),
};

constexpr field_desc control_fields[] = {
	RUK_FIELD(sim_control, forced_ecc),
	RUK_FIELD(sim_control, forced_ecc_byte),
	RUK_FIELD(sim_control, ddr_vol),
	RUK_FIELD(sim_control, injected),
	RUK_FIELD(sim_control, last_injected),
};

constexpr field_desc fw_fields[] = {
	RUK_FIELD(sim_fw, clock),
	RUK_FIELD(sim_fw, clock_base),
	RUK_FIELD(sim_fw, last_uptime),
	RUK_FIELD(sim_fw, silent),
};

constexpr field_desc aio_fields[] = {
	RUK_FIELD(sim_aio, next_id),
	RUK_FIELD(sim_aio, completed_id),
};

constexpr field_desc dma_fields[] = {
	RUK_FIELD(sim_dma, bandwidth_mbs),
	RUK_FIELD(sim_dma, latency_us),
	RUK_FIELD(sim_dma, stall),
	RUK_FIELD(sim_dma, busy_until_ns),
};

constexpr field_desc ssd_fields[] = {
	RUK_FIELD(sim_ssd, model),
	RUK_FIELD(sim_ssd, capacity_gb),
	RUK_FIELD(sim_ssd, fw_size),
};

// The charger's PMBus registers by their standard command codes.
constexpr field_desc charger_row(const char *name, u8_t cmd)
{
	return {name, cmd * sizeof(u16_t), sizeof(u16_t), 1, field_kind::unum, true, 0, nullptr,
		nullptr};
}

constexpr field_desc charger_fields[] = {
	charger_row("vout_mode", 0x20),
	charger_row("vout_command", 0x21),
	charger_row("vout_trim", 0x22),
	charger_row("vout_cal_offset", 0x23),
	charger_row("vout_max", 0x24),
	charger_row("vout_margin_high", 0x25),
	charger_row("vout_margin_low", 0x26),
	charger_row("vout_transition_rate", 0x27),
	charger_row("vout_ov_fault_limit", 0x40),
	charger_row("vout_uv_fault_limit", 0x44),
	charger_row("iout_oc_fault_limit", 0x46),
	charger_row("status_word", 0x79),
	charger_row("status_vout", 0x7A),
	charger_row("status_iout", 0x7B),
	charger_row("status_input", 0x7C),
	charger_row("status_temperature", 0x7D),
	charger_row("status_cml", 0x7E),
	charger_row("status_mfr_specific", 0x80),
	charger_row("read_vin", 0x88),
	charger_row("read_vout", 0x8B),
	charger_row("read_iout", 0x8C),
};

constexpr field_desc counters_fields[] = {
	RUK_FIELD(sim_counters, fw_reset),
	RUK_FIELD(sim_counters, hard_reset),
	RUK_FIELD(sim_counters, clear_error),
	RUK_FIELD(sim_counters, backup),
	RUK_FIELD(sim_counters, restore),
	RUK_FIELD(sim_counters, ssd_format),
	RUK_FIELD(sim_counters, ssd_trim),
	RUK_FIELD(sim_counters, ssd_fw_update),
	RUK_FIELD(sim_counters, eeprom_update),
	RUK_FIELD(sim_counters, hchk_start),
	RUK_FIELD(sim_counters, inject_error),
	RUK_FIELD(sim_counters, io_test),
	RUK_FIELD(sim_counters, aio),
};

constexpr field_desc flash_fields[] = {
	RUK_FIELD(sim_flash, cycles),
	RUK_FIELD(sim_flash, programs),
	RUK_FIELD(sim_flash, erases),
	RUK_FIELD(sim_flash, resets),
	RUK_FIELD(sim_flash, aborts),
	RUK_FIELD(sim_flash, status_reads),
	RUK_FIELD(sim_flash, program_timeout_in),
	RUK_FIELD(sim_flash, program_timeouts),
	RUK_FIELD(sim_flash, erase_timeout_in),
	RUK_FIELD(sim_flash, erase_timeouts),
	RUK_HFIELD(sim_flash, protect_start),
	RUK_HFIELD(sim_flash, protect_end),
	RUK_FIELD(sim_flash, protected_ops),
	RUK_FIELD(sim_flash, busy_extra),
	RUK_FIELD(sim_flash, slowed_ops),
	RUK_FIELD(sim_flash, power_cut_in),
	RUK_FIELD(sim_flash, power_cut_torn),
	RUK_FIELD(sim_flash, power_cuts),
	RUK_FIELD(sim_flash, program_us),
	RUK_FIELD(sim_flash, erase_ms),
	RUK_FIELD(sim_flash, busy_us),
};

constexpr record_desc records[] = {
	{"info", offsetof(card_records, info), info_fields},
	{"status", offsetof(card_records, status), status_fields},
	{"backup", offsetof(card_records, backup), backup_fields},
	{"drv", offsetof(card_records, drv), drv_fields},
	{"events", offsetof(card_records, events), events_fields},
	{"validity", offsetof(card_records, validity), validity_fields},
	{"attr", offsetof(card_records, attr), attr_fields},
	{"scap", offsetof(card_records, scap), scap_fields},
	{"alert", offsetof(card_records, alert), alert_fields},
	{"control", offsetof(card_records, control), control_fields},
	{"fw", offsetof(card_records, fw), fw_fields},
	{"aio", offsetof(card_records, aio), aio_fields},
	{"dma", offsetof(card_records, dma), dma_fields},
	{"ssd", offsetof(card_records, ssd), ssd_fields},
	{"charger", offsetof(card_records, charger), charger_fields},
	{"counters", offsetof(card_records, counters), counters_fields},
	{"flash", offsetof(card_records, flash), flash_fields},
};

constexpr field_desc errblk_fields[] = {
	RUK_HFIELD(err_block_t, e_qword_off),
	RUK_HBITFIELD(err_block_t, e_blk_size),
	RUK_BITFIELD(err_block_t, e_err_op),
};

constexpr field_desc thermal_fields[] = {
	RUK_FIELD(ruk_temprec_t, rt_time),
	RUK_BITFIELD(ruk_temprec_t, rt_avg_temp),
	RUK_BITFIELD(ruk_temprec_t, rt_max_temp),
	RUK_BITFIELD(ruk_temprec_t, rt_min_temp),
	RUK_BITFIELD(ruk_temprec_t, rt_max_ts),
	RUK_BITFIELD(ruk_temprec_t, rt_min_ts),
};

// The error-block list and the thermal log, reached through the vectors.
template <auto Member>
constexpr list_desc list_row(const char *name, std::span<const field_desc> fields)
{
	return {
		name,
		fields,
		[](const card_state &c) { return (c.*Member).size(); },
		[](card_state &c, size_t n) { (c.*Member).resize(n); },
		[](card_state &c, size_t i) -> void * { return &(c.*Member)[i]; },
		[](const card_state &c, size_t i) -> const void * { return &(c.*Member)[i]; },
	};
}

constexpr list_desc lists[] = {
	list_row<&card_state::err_blocks>("errblks", errblk_fields),
	list_row<&card_state::thermal>("thermal", thermal_fields),
};

}  // namespace

std::span<const record_desc> card_record_table()
{
	return records;
}

std::span<const list_desc> card_list_table()
{
	return lists;
}

const record_desc *find_record(std::string_view name)
{
	for (const record_desc &r : records)
		if (name == r.name)
			return &r;
	return nullptr;
}

const list_desc *find_list(std::string_view name)
{
	for (const list_desc &l : lists)
		if (name == l.name)
			return &l;
	return nullptr;
}

const field_desc *find_field(std::span<const field_desc> fields, std::string_view name)
{
	for (const field_desc &f : fields)
		if (name == f.name)
			return &f;
	return nullptr;
}

u64_t field_get(const field_desc &f, const void *rec, u32_t index)
{
	if (f.kind == field_kind::bits)
		return f.get(rec);
	const u8_t *p = static_cast<const u8_t *>(rec) + f.offset + size_t{index} * f.size;
	switch (f.size) {
	case 1:
		return f.kind == field_kind::snum ? static_cast<u64_t>(static_cast<int8_t>(*p)) : *p;
	case 2: {
		u16_t v;
		std::memcpy(&v, p, 2);
		return f.kind == field_kind::snum ? static_cast<u64_t>(static_cast<int16_t>(v)) : v;
	}
	case 4: {
		u32_t v;
		std::memcpy(&v, p, 4);
		return f.kind == field_kind::snum ? static_cast<u64_t>(static_cast<int32_t>(v)) : v;
	}
	case 8: {
		u64_t v;
		std::memcpy(&v, p, 8);
		return v;
	}
	default:
		return 0;  // text fields are not numbers
	}
}

void field_put(const field_desc &f, void *rec, u32_t index, u64_t value)
{
	if (f.kind == field_kind::bits) {
		f.put(rec, value);
		return;
	}
	u8_t *p = static_cast<u8_t *>(rec) + f.offset + size_t{index} * f.size;
	if (f.size <= 8)
		std::memcpy(p, &value, f.size);  // little-endian host: low bytes first
}

u64_t field_max(const field_desc &f)
{
	u32_t width = f.kind == field_kind::bits ? f.bits : f.size * 8;
	if (f.kind == field_kind::snum)
		width -= 1;
	return width >= 64 ? ~u64_t{0} : (u64_t{1} << width) - 1;
}
