/*
 * How the request log prints a request's third argument: a form per row of
 * the request table (firmware.cpp). Plain integers print as they are; an
 * address of a word prints as [value]; an address of a record prints as
 * {field=value, ...} from field rows over the include/ record, marked
 * hexadecimal where the value is an address or bit pattern. Pointers inside
 * records are left out, so lines do not depend on where the caller's memory
 * lies. Buffers are not printed.
 */
#ifndef RUKSIM_ARG_LOG_H
#define RUKSIM_ARG_LOG_H

#include <span>
#include <string>

#include "card/fields.h"
#include "ruk_ioctl.h"

struct arg_log {
	std::string (*describe)(unsigned long arg);  // null: nothing printed
	bool integer;  // the argument is a plain integer, not an address
};

// The argument as the log prints it.
std::string describe_arg(const arg_log &form, unsigned long arg);

std::string log_dec(unsigned long arg);
std::string log_hex(unsigned long arg);
std::string log_u64_dec(unsigned long arg);
std::string log_u64_hex(unsigned long arg);
std::string log_u32_dec(unsigned long arg);
std::string log_u32_hex(unsigned long arg);
// A record of SIZE bytes at ARG, by its rows.
inline constexpr size_t log_record_max = 256;
std::string log_record_rows(std::span<const field_desc> rows, size_t size, unsigned long arg);

template <typename T, const auto &Rows>
std::string log_record(unsigned long arg)
{
	static_assert(sizeof(T) <= log_record_max);
	return log_record_rows(Rows, sizeof(T), arg);
}

inline constexpr arg_log arg_none{nullptr, false};  // a buffer
inline constexpr arg_log arg_dec{log_dec, true};
inline constexpr arg_log arg_hex{log_hex, true};
inline constexpr arg_log arg_word_dec{log_u64_dec, false};  // address of a u64_t
inline constexpr arg_log arg_word_hex{log_u64_hex, false};
inline constexpr arg_log arg_u32_dec{log_u32_dec, false};
inline constexpr arg_log arg_u32_hex{log_u32_hex, false};

// Records by their rows.
inline constexpr field_desc reg_io_rows[] = {
	RUK_FIELD(reg_io_t, rw),
	RUK_HFIELD(reg_io_t, reg_addr),
	RUK_HFIELD(reg_io_t, reg_val),
};
inline constexpr arg_log arg_reg_io{log_record<reg_io_t, reg_io_rows>, false};

inline constexpr field_desc aiocb_rows[] = {
	RUK_HFIELD(nv_aiocb_t, io_offset),
	RUK_FIELD(nv_aiocb_t, io_size),
	RUK_FIELD(nv_aiocb_t, io_op),
	RUK_FIELD(nv_aiocb_t, io_sync),
	RUK_FIELD(nv_aiocb_t, io_id),
	RUK_FIELD(nv_aiocb_t, io_type),
	RUK_FIELD(nv_aiocb_t, io_vcnt),
};
inline constexpr arg_log arg_aiocb{log_record<nv_aiocb_t, aiocb_rows>, false};

inline constexpr field_desc event_log_rows[] = {
	RUK_HFIELD(event_log_t, e_nvsram_offset),
	RUK_FIELD(event_log_t, e_rd_ptr),
	RUK_FIELD(event_log_t, e_wr_ptr),
	RUK_FIELD(event_log_t, e_max_events),
};
inline constexpr arg_log arg_event_log{log_record<event_log_t, event_log_rows>, false};

inline constexpr field_desc attr_rows[] = {
	RUK_FIELD(attr_pair_t, r_attr),
	RUK_FIELD(attr_pair_t, r_value),
};
inline constexpr arg_log arg_attr_pair{log_record<attr_pair_t, attr_rows>, false};

inline constexpr field_desc alert_rows[] = {
	RUK_HFIELD(ruk_alert_info_t, r_dev_map),
	RUK_HFIELD(ruk_alert_info_t, r_alert_cause),
	RUK_FIELD(ruk_alert_info_t, r_alert_wait_msec),
};
inline constexpr arg_log arg_alert_info{log_record<ruk_alert_info_t, alert_rows>, false};

inline constexpr field_desc scap_vol_rows[] = {
	RUK_FIELD(scap_vol_t, sc_cur_vol),
	RUK_FIELD(scap_vol_t, sc_exp_vol),
};
inline constexpr arg_log arg_scap_vol{log_record<scap_vol_t, scap_vol_rows>, false};

inline constexpr field_desc chrgr_rows[] = {
	RUK_HFIELD(scap_chrgr_cmd_t, cmd),
	RUK_FIELD(scap_chrgr_cmd_t, nr_bytes),
	RUK_HFIELD(scap_chrgr_cmd_t, data),
};
inline constexpr arg_log arg_chrgr_cmd{log_record<scap_chrgr_cmd_t, chrgr_rows>, false};

inline constexpr field_desc iotest_rows[] = {
	RUK_FIELD(ruk_iotest_t, nr_ios),
	RUK_FIELD(ruk_iotest_t, req_size),
	RUK_HFIELD(ruk_iotest_t, pattern),
	RUK_FIELD(ruk_iotest_t, rw),
	RUK_HFIELD(ruk_iotest_t, offset),
};
inline constexpr arg_log arg_iotest{log_record<ruk_iotest_t, iotest_rows>, false};

inline constexpr field_desc file_info_rows[] = {
	RUK_FIELD(file_info_t, file_size),
};
inline constexpr arg_log arg_file_info{log_record<file_info_t, file_info_rows>, false};

inline constexpr field_desc thermal_log_rows[] = {
	RUK_FIELD(thermal_log_t, nr_records),
};
inline constexpr arg_log arg_thermal_log{log_record<thermal_log_t, thermal_log_rows>, false};

inline constexpr field_desc drv_version_rows[] = {
	RUK_FIELD(ruk_drv_version_t, r_drv_major),
	RUK_FIELD(ruk_drv_version_t, r_drv_minor),
	RUK_FIELD(ruk_drv_version_t, r_drv_bugfix),
};
inline constexpr arg_log arg_drv_version{log_record<ruk_drv_version_t, drv_version_rows>, false};

#endif
