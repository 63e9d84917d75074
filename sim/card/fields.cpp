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

// write_ready sits beside the status record in card_records (shown
// `beside` in its list), so its offset is taken relative to the record's
// base.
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

// The reserved bytes of the driver version stay zero and are not listed
// (scope_of below).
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

// Bytes of a record's members: its size, but for records with padding.
template <typename T>
constexpr size_t member_bytes = sizeof(T);

// The emulator's own records: rows from their field lists, and the bytes
// of their members from the same lists.
#define SIM_TABLE(name, T, LIST)                                      \
	constexpr auto name##_fields = RUK_SIM_ROWS(T, LIST);         \
	template <>                                                   \
	constexpr size_t member_bytes<T> = 0 LIST(RUK_SIM_MEMBER_BYTES)

SIM_TABLE(validity, sim_validity, SIM_VALIDITY_FIELDS);
SIM_TABLE(attr, sim_attrs, SIM_ATTRS_FIELDS);
SIM_TABLE(scap, sim_scap, SIM_SCAP_FIELDS);
SIM_TABLE(alert, sim_alert, SIM_ALERT_FIELDS);
SIM_TABLE(control, sim_control, SIM_CONTROL_FIELDS);
SIM_TABLE(fw, sim_fw, SIM_FW_FIELDS);
SIM_TABLE(aio, sim_aio, SIM_AIO_FIELDS);
SIM_TABLE(dma, sim_dma, SIM_DMA_FIELDS);
SIM_TABLE(ssd, sim_ssd, SIM_SSD_FIELDS);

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

SIM_TABLE(counters, sim_counters, SIM_COUNTERS_FIELDS);
SIM_TABLE(flash, sim_flash, SIM_FLASH_FIELDS);

// What a record's rows leave out or take in besides its members.
struct rows_scope {
	u32_t unlisted = 0;  // reserved bytes at the end
	u32_t beside = 0;    // bytes of members shown beside it
	bool sparse = false;
};
template <typename T>
constexpr rows_scope scope_of{};
// The reserved bytes of the driver version stay zero.
template <>
constexpr rows_scope scope_of<ruk_drv_version_t>{sizeof(ruk_drv_version_t::r_drv_rsvd), 0, false};
// write_ready (card_state.h).
template <>
constexpr rows_scope scope_of<ruk_status_t>{0, sizeof(card_records::write_ready), false};
// The charger answers only for the registers it has (CHRGR_READ and
// CHRGR_WRITE refuse the others), so only those are kept.
template <>
constexpr rows_scope scope_of<charger_regs>{0, 0, true};

#define RECORD_ROW_own(type, name)                                                          \
	record_desc{#name,                                                                  \
		    offsetof(card_records, name),                                           \
		    name##_fields,                                                          \
		    sizeof(type),                                                           \
		    alignof(type),                                                          \
		    member_bytes<type> - scope_of<type>.unlisted + scope_of<type>.beside, \
		    scope_of<type>.unlisted,                                                \
		    scope_of<type>.sparse},
#define RECORD_ROW_beside(type, name)
#define RECORD_ROW(type, name, shown) RECORD_ROW_##shown(type, name)

constexpr record_desc records[] = {CARD_RECORD_LIST(RECORD_ROW)};

static_assert(records_filled(records, sizeof(card_records), alignof(card_records)),
	      "a member of the card's records has no row in the field tables");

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
	using elem_type =
		typename std::remove_reference_t<decltype(card_state{}.*Member)>::value_type;
	return {
		name,
		fields,
		sizeof(elem_type),
		alignof(elem_type),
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

static_assert(list_filled(lists[0]) && list_filled(lists[1]),
	      "a member of a list element has no row in the field tables");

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
