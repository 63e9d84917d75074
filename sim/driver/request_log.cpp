/*
 * Decoding request arguments for the request log. Request records are
 * described by field rows over the include/ records, marked hexadecimal
 * where the value is an address or bit pattern; pointers inside records are
 * left out so that lines do not depend on where the caller's memory lies.
 */
#include "driver/request_log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <span>
#include <unistd.h>
#include <vector>

#include "base/file_util.h"
#include "base/per_card.h"
#include "base/str_cat.h"
#include "card/fields.h"
#include "driver/errno_names.h"
#include "firmware/usermem.h"

namespace {

constexpr field_desc reg_io_rows[] = {
	RUK_FIELD(reg_io_t, rw),
	RUK_HFIELD(reg_io_t, reg_addr),
	RUK_HFIELD(reg_io_t, reg_val),
};

constexpr field_desc aiocb_rows[] = {
	RUK_HFIELD(nv_aiocb_t, io_offset),
	RUK_FIELD(nv_aiocb_t, io_size),
	RUK_FIELD(nv_aiocb_t, io_op),
	RUK_FIELD(nv_aiocb_t, io_sync),
	RUK_FIELD(nv_aiocb_t, io_id),
	RUK_FIELD(nv_aiocb_t, io_type),
	RUK_FIELD(nv_aiocb_t, io_vcnt),
};

constexpr field_desc event_log_rows[] = {
	RUK_HFIELD(event_log_t, e_nvsram_offset),
	RUK_FIELD(event_log_t, e_rd_ptr),
	RUK_FIELD(event_log_t, e_wr_ptr),
	RUK_FIELD(event_log_t, e_max_events),
};

constexpr field_desc attr_rows[] = {
	RUK_FIELD(attr_pair_t, r_attr),
	RUK_FIELD(attr_pair_t, r_value),
};

constexpr field_desc alert_rows[] = {
	RUK_HFIELD(ruk_alert_info_t, r_dev_map),
	RUK_HFIELD(ruk_alert_info_t, r_alert_cause),
	RUK_FIELD(ruk_alert_info_t, r_alert_wait_msec),
};

constexpr field_desc scap_vol_rows[] = {
	RUK_FIELD(scap_vol_t, sc_cur_vol),
	RUK_FIELD(scap_vol_t, sc_exp_vol),
};

constexpr field_desc chrgr_rows[] = {
	RUK_HFIELD(scap_chrgr_cmd_t, cmd),
	RUK_FIELD(scap_chrgr_cmd_t, nr_bytes),
	RUK_HFIELD(scap_chrgr_cmd_t, data),
};

constexpr field_desc iotest_rows[] = {
	RUK_FIELD(ruk_iotest_t, nr_ios),
	RUK_FIELD(ruk_iotest_t, req_size),
	RUK_HFIELD(ruk_iotest_t, pattern),
	RUK_FIELD(ruk_iotest_t, rw),
	RUK_HFIELD(ruk_iotest_t, offset),
};

constexpr field_desc file_info_rows[] = {
	RUK_FIELD(file_info_t, file_size),
};

constexpr field_desc thermal_log_rows[] = {
	RUK_FIELD(thermal_log_t, nr_records),
};

constexpr field_desc drv_version_rows[] = {
	RUK_FIELD(ruk_drv_version_t, r_drv_major),
	RUK_FIELD(ruk_drv_version_t, r_drv_minor),
	RUK_FIELD(ruk_drv_version_t, r_drv_bugfix),
};

std::string number(u64_t v, bool hex)
{
	char buf[32];
	if (hex)
		std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
	else
		std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
	return buf;
}

std::string unreadable(unsigned long arg)
{
	return arg == 0 ? "NULL" : number(arg, true);
}

template <typename T>
std::string record(std::span<const field_desc> rows, unsigned long arg)
{
	T rec;
	if (copy_from_user(&rec, arg, sizeof rec) != 0)
		return unreadable(arg);
	std::string out = "{";
	for (const field_desc &f : rows) {
		if (out.size() > 1)
			out += ", ";
		out += std::string(f.name) + "=" + number(field_get(f, &rec, 0), f.hex);
	}
	return out + "}";
}

template <typename W>
std::string word(unsigned long arg, bool hex)
{
	W w;
	if (copy_from_user(&w, arg, sizeof w) != 0)
		return unreadable(arg);
	return cat("[", number(w, hex), "]");
}

}  // namespace

std::string describe_arg(arg_form form, unsigned long arg)
{
	switch (form) {
	case arg_form::none:
		return "";
	case arg_form::dec:
		return number(arg, false);
	case arg_form::hex:
		return number(arg, true);
	case arg_form::word_dec:
		return word<u64_t>(arg, false);
	case arg_form::word_hex:
		return word<u64_t>(arg, true);
	case arg_form::u32_dec:
		return word<u32_t>(arg, false);
	case arg_form::u32_hex:
		return word<u32_t>(arg, true);
	case arg_form::reg_io:
		return record<reg_io_t>(reg_io_rows, arg);
	case arg_form::aiocb:
		return record<nv_aiocb_t>(aiocb_rows, arg);
	case arg_form::event_log:
		return record<event_log_t>(event_log_rows, arg);
	case arg_form::attr_pair:
		return record<attr_pair_t>(attr_rows, arg);
	case arg_form::alert_info:
		return record<ruk_alert_info_t>(alert_rows, arg);
	case arg_form::scap_vol:
		return record<scap_vol_t>(scap_vol_rows, arg);
	case arg_form::chrgr_cmd:
		return record<scap_chrgr_cmd_t>(chrgr_rows, arg);
	case arg_form::iotest:
		return record<ruk_iotest_t>(iotest_rows, arg);
	case arg_form::file_info:
		return record<file_info_t>(file_info_rows, arg);
	case arg_form::thermal_log:
		return record<thermal_log_t>(thermal_log_rows, arg);
	case arg_form::drv_version:
		return record<ruk_drv_version_t>(drv_version_rows, arg);
	}
	return "";
}

std::string log_line(const std::string &name, const std::string &args, int rc)
{
	std::string line = name;
	if (!args.empty())
		line += " " + args;
	line += rc == 0 ? std::string(" = 0") : cat(" = -1 ", errno_name(-rc));
	return line + "\n";
}

namespace {

// This process's descriptor of a card's log (O_APPEND, so lines of every
// process land whole and in the order of the lock), for one link epoch.
struct log_link {
	std::string dir;
	u64_t epoch = 0;
	int fd = -1;
};

}  // namespace

void log_append(const std::string &dir, const std::string &line)
{
	std::string path = card_path(dir, card_log_file);
	const card_lock *lock = card_lock_held(dir);
	if (!lock) {
		append_file(path, line);
		return;
	}
	int saved = errno;
	log_link &l = per_card<log_link>(dir);
	if (l.epoch != lock->link_epoch()) {
		if (l.fd >= 0)
			::close(l.fd);
		l.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
		l.epoch = l.fd >= 0 ? lock->link_epoch() : 0;
	}
	if (l.fd >= 0)
		write_all(l.fd, line.data(), line.size());
	errno = saved;
}
