/*
 * Supercap requests: present and expected voltage, the ADC channels, the
 * charging voltage and single PMBus transactions with the charger. The
 * charger is a register map in the state (charger.*) holding the registers
 * of the `charger` record; a register it lacks answers EIO, as a chip that
 * does not acknowledge the command.
 */
#include <algorithm>

#include "card/fields.h"
#include "firmware/fw_util.h"

namespace {

// PMBus command codes with a role beyond storing a value.
constexpr u8_t pmbus_clear_faults = 0x03;
constexpr u8_t pmbus_vout_command = 0x21;
constexpr u8_t pmbus_status_regs[] = {0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x80};
constexpr u8_t pmbus_read_only[] = {0x88, 0x8B, 0x8C};

// VOUT_COMMAND is LINEAR VOUT with exponent -13: mV * 8192 / 1000 must fit
// 16 bits, so 7999 mV is the highest charging voltage the charger takes.
constexpr unsigned long max_charge_mv = 7999;

bool charger_has(u8_t cmd)
{
	const record_desc *r = find_record("charger");
	return std::any_of(r->fields.begin(), r->fields.end(),
			   [cmd](const field_desc &f) { return f.offset == cmd * sizeof(u16_t); });
}

template <size_t N>
bool one_of(const u8_t (&set)[N], u8_t cmd)
{
	return std::find(std::begin(set), std::end(set), cmd) != std::end(set);
}

}  // namespace

int fw_get_scap_vol(request_ctx &c)
{
	scap_vol_t v{c.card.rec.info.r_sc_vol, c.card.rec.info.r_sc_exp_vol};
	return arg_out(c, v);
}

int fw_set_scap_vol(request_ctx &c)
{
	if (c.arg == 0 || c.arg > max_charge_mv)
		return -EINVAL;
	c.card.rec.info.r_sc_exp_vol = static_cast<u16_t>(c.arg);
	c.card.rec.charger[pmbus_vout_command] = static_cast<u16_t>((c.arg * 8192 + 500) / 1000);
	c.dirty = true;
	return 0;
}

int fw_read_scap_reg(request_ctx &c)
{
	reg_io_t r;
	if (int rc = arg_in(c, r))
		return rc;
	if (r.rw != 0 || r.reg_addr >= card_adc_channels)
		return -EINVAL;
	r.reg_val = c.card.rec.scap.adc[r.reg_addr];
	return arg_out(c, r);
}

int fw_chrgr_read(request_ctx &c)
{
	scap_chrgr_cmd_t cmd;
	if (int rc = arg_in(c, cmd))
		return rc;
	if (cmd.nr_bytes < 1 || cmd.nr_bytes > 2)
		return -EINVAL;
	if (!charger_has(cmd.cmd))
		return -EIO;
	u16_t v = c.card.rec.charger[cmd.cmd];
	cmd.data = cmd.nr_bytes == 1 ? static_cast<u16_t>(v & 0xFF) : v;
	return arg_out(c, cmd);
}

int fw_chrgr_write(request_ctx &c)
{
	scap_chrgr_cmd_t cmd;
	if (int rc = arg_in(c, cmd))
		return rc;
	u16_t *regs = c.card.rec.charger;
	if (cmd.nr_bytes > 2)
		return -EINVAL;
	if (cmd.nr_bytes == 0) {
		// A command without data: clearing faults (also sent to a status register).
		if (cmd.cmd == pmbus_clear_faults || one_of(pmbus_status_regs, cmd.cmd)) {
			for (u8_t s : pmbus_status_regs)
				regs[s] = 0;
			c.dirty = true;
			return 0;
		}
		return charger_has(cmd.cmd) ? 0 : -EIO;
	}
	if (!charger_has(cmd.cmd) || one_of(pmbus_read_only, cmd.cmd))
		return -EIO;
	u16_t data = cmd.nr_bytes == 1 ? static_cast<u16_t>(cmd.data & 0xFF) : cmd.data;
	if (one_of(pmbus_status_regs, cmd.cmd))
		regs[cmd.cmd] &= static_cast<u16_t>(~data);  // status bits clear when written with 1
	else
		regs[cmd.cmd] = data;
	c.dirty = true;
	return 0;
}
