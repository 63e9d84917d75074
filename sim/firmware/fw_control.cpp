/*
 * Control requests: clearing the latched error, attributes, forced ECC,
 * DDR voltage, error injection and the flash window selection. Each
 * validates its argument as the driver would (EINVAL), then records the
 * action in the state and, where the card has an event for it, in the
 * event ring. Error injection applies the injected condition to the
 * status, flags and validity, so the tools' reports show it the way the
 * card would, and logs the failure the condition stands for.
 */
#include "chip/flash_bus.h"
#include "firmware/fw_util.h"

namespace {

void not_ready(card_state &card)
{
	card.rec.info.r_flags &= ~RUK_FLAG_WRITE_READY;
	card.rec.write_ready = 0;
}

void inject_scap_disconnect(card_state &card)
{
	card.rec.status.r_scap_stat = SCAP_NOT_CONNECTED;
	card.rec.status.r_scap_charge = 0;
	card.rec.info.r_sc_vol = 0;
	card.rec.info.r_flags &= ~(RUK_FLAG_SCAP_CONNECTED | RUK_FLAG_ONLINE_HCHK_OK);
	not_ready(card);
}

void inject_scap_low_vol(card_state &card)
{
	ruk_info_t &info = card.rec.info;
	info.r_sc_vol = info.r_sc_min_vout > 300 ? static_cast<u16_t>(info.r_sc_min_vout - 300) : 0;
	info.r_flags |= RUK_FLAG_SCAP_CHARGING;
	card.rec.status.r_scap_stat = SCAP_CHARGING;
	card.rec.status.r_scap_charge = 40;
	not_ready(card);
}

void inject_scap_degraded(card_state &card)
{
	card.rec.status.r_scap_stat = SCAP_DEGRADED;
	card.rec.info.r_sc_life = RUK_SC_DEGRADED;
	card.rec.info.r_flags &= ~RUK_FLAG_ONLINE_HCHK_OK;
}

void inject_ssd_not_detected(card_state &card)
{
	card.rec.status.r_ssd_stat = SSD_NOT_CONNECTED;
	card.rec.info.r_flags &= ~RUK_FLAG_SSD_CONNECTED;
	not_ready(card);
}

void inject_ssd_io_failure(card_state &card)
{
	card.rec.status.r_ssd_stat = SSD_IO_FAILS;
	card.rec.info.r_ssd_errors++;
	not_ready(card);
}

void inject_ssd_eol(card_state &card)
{
	card.rec.status.r_ssd_stat = SSD_EOL_REACHED;
}

void inject_inv_data(card_state &card)
{
	card.rec.info.r_flags |= RUK_FLAG_DATA_INVALID;
	card.rec.info.r_data_loss_count++;
	card.rec.validity.data_valid = 0;
	card.rec.validity.restore_err = 1;
}

// The data of an event: most carry none; a low voltage carries the voltage.
u32_t no_data(const card_state &)
{
	return 0;
}

u32_t scap_voltage(const card_state &card)
{
	return card.rec.info.r_sc_vol;
}

struct injection_row {
	u32_t number;
	void (*apply)(card_state &);
	u16_t event;  // the failure the card logs for the condition
	u32_t (*event_data)(const card_state &);
};

constexpr injection_row injections[] = {
	{RUK_INJE_SCAP_DISCONNECT, inject_scap_disconnect, RUKEV_SCAP_DISCONNECTED, no_data},
	{RUK_INJE_SCAP_LOW_VOL, inject_scap_low_vol, RUKEV_SCAP_VOL_LOW, scap_voltage},
	{RUK_INJE_SCAP_DEGRADED, inject_scap_degraded, RUKEV_SCAP_DEGRADED, no_data},
	{RUK_INJE_SSD_NOT_DETECTED, inject_ssd_not_detected, RUKEV_SSD_NOT_DETECTED, no_data},
	{RUK_INJE_SSD_IO_FAILURE, inject_ssd_io_failure, RUKEV_SSD_IO_FAILING, no_data},
	{RUK_INJE_SSD_EOL, inject_ssd_eol, RUKEV_SSD_EOL, no_data},
	{RUK_INJE_INV_DATA, inject_inv_data, RUKEV_DATA_LOSS_DETECTED, no_data},
};

// Largest value the thermal alert attribute takes: info.r_temp_alert is a byte.
constexpr u32_t max_alert_temp = 255;

u32_t *attr_slot(card_state &card, u32_t id)
{
	switch (id) {
	case RU_OFFLINE_HCHK_ON_COLDBOOT:
		return &card.rec.attr.offline_hchk_on_coldboot;
	case RU_SCAP_HEALTHCHECK_SCHEDULE:
		return &card.rec.attr.scap_healthcheck_schedule;
	case RU_THERMAL_ALERT_TEMP:
		return &card.rec.attr.thermal_alert_temp;
	default:
		return nullptr;
	}
}

}  // namespace

int fw_clear_error(request_ctx &c)
{
	c.card.rec.validity = {1, 0, 0};
	c.card.rec.info.r_flags &= ~RUK_FLAG_DATA_INVALID;
	c.card.rec.backup = backup_stats_t{};
	c.card.rec.counters.clear_error++;
	fw_event(c, RUKEV_DEV_ERR_CLEARED, 0);
	c.dirty = true;
	return 0;
}

int fw_set_attr(request_ctx &c)
{
	attr_pair_t a;
	if (int rc = arg_in(c, a))
		return rc;
	u32_t *slot = attr_slot(c.card, a.r_attr);
	if (!slot)
		return -EINVAL;
	if (a.r_attr < RU_MAX_BOOL_ATTR_IMPL && a.r_value > 1)
		return -EINVAL;
	if (a.r_attr == RU_THERMAL_ALERT_TEMP) {
		if (a.r_value > max_alert_temp)
			return -EINVAL;
		c.card.rec.info.r_temp_alert = static_cast<u8_t>(a.r_value);
	}
	// A new period counts from now: the next scheduled check moves with it.
	if (a.r_attr == RU_SCAP_HEALTHCHECK_SCHEDULE)
		c.card.rec.info.r_sc_next_hchk = hchk_next(c.card.rec.info.r_uptime, a.r_value);
	*slot = a.r_value;
	c.dirty = true;
	return 0;
}

int fw_get_attr(request_ctx &c)
{
	attr_pair_t a;
	if (int rc = arg_in(c, a))
		return rc;
	const u32_t *slot = attr_slot(c.card, a.r_attr);
	if (!slot)
		return -EINVAL;
	a.r_value = *slot;
	return arg_out(c, a);
}

int fw_forced_ecc_on(request_ctx &c)
{
	if (c.arg > 0xFF)
		return -EINVAL;
	c.card.rec.control.forced_ecc = 1;
	c.card.rec.control.forced_ecc_byte = static_cast<u32_t>(c.arg);
	fw_event(c, RUKEV_FORCE_ECC_ENABLED, static_cast<u32_t>(c.arg));
	c.dirty = true;
	return 0;
}

int fw_forced_ecc_off(request_ctx &c)
{
	c.card.rec.control.forced_ecc = 0;
	fw_event(c, RUKEV_FORCE_ECC_DISABLED, 0);
	c.dirty = true;
	return 0;
}

int fw_ddr_vol_select(request_ctx &c)
{
	if (c.arg > 3)
		return -EINVAL;
	c.card.rec.control.ddr_vol = static_cast<u32_t>(c.arg);
	c.dirty = true;
	return 0;
}

int fw_inject_error(request_ctx &c)
{
	for (const injection_row &row : injections) {
		if (row.number != c.arg)
			continue;
		row.apply(c.card);
		sim_control &ctl = c.card.rec.control;
		ctl.injected |= 1u << row.number;
		ctl.last_injected = row.number;
		c.card.rec.alert.cause |= 1u << row.number;
		c.card.rec.counters.inject_error++;
		fw_event(c, RUKEV_ERR_INJECTED, row.number);
		fw_event(c, row.event, row.event_data(c.card));
		c.dirty = true;
		return 0;
	}
	return -EINVAL;
}

int fw_set_flash_window(request_ctx &c)
{
	// The window decodes only the address lines above the sector, so an
	// offset inside a sector shows that whole sector.
	if (c.arg >= card_flash_size)
		return -EINVAL;
	// One window register per card: every descriptor's window shows it.
	return bus_select(c.dir, static_cast<u32_t>(c.arg - c.arg % card_flash_sector));
}
