/*
 * The supercap: its charger's PMBus transactions and charging voltage, its
 * voltage and ADC channels, and the start of a health measurement.
 */
#include <errno.h>
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"

using namespace ruk_internal;

/* Bytes a charger transaction moves at most. */
static constexpr u8_t CHRGR_MAX_BYTES = 2;

/* Health-measurement modes of the start request. */
static constexpr u32_t HCHK_MODE_LAST = 1;

int ruk_chrgr_read(int fd, u8_t cmd, u8_t nr_bytes, u16_t *data)
{
	if (!data || nr_bytes > CHRGR_MAX_BYTES)
		return fail_with(EINVAL);
	scap_chrgr_cmd_t c;
	memset(&c, 0, sizeof(c));
	c.cmd = cmd;
	c.nr_bytes = nr_bytes;
	int ret = request(fd, RUK_IOC_CHRGR_READ, &c);
	*data = ret == 0 ? c.data : 0;
	return ret;
}

int ruk_chrgr_write(int fd, u8_t cmd, u8_t nr_bytes, u16_t data)
{
	if (nr_bytes > CHRGR_MAX_BYTES)
		return fail_with(EINVAL);
	scap_chrgr_cmd_t c;
	memset(&c, 0, sizeof(c));
	c.cmd = cmd;
	c.nr_bytes = nr_bytes;
	c.data = data;
	return request(fd, RUK_IOC_CHRGR_WRITE, &c);
}

int ruk_set_scap_vol(int fd, u32_t mv)
{
	return request_val(fd, RUK_IOC_SET_SCAP_VOL, mv);
}

int ruk_get_scap_vol(int fd, scap_vol_t *vol)
{
	if (!vol)
		return fail_with(EINVAL);
	memset(vol, 0, sizeof(*vol));
	return request(fd, RUK_IOC_GET_SCAP_VOL, vol);
}

int ruk_read_scap_adc(int fd, u32_t channel, u32_t *mv)
{
	if (!mv || channel >= RUK_SCAP_ADC_CHANNELS)
		return fail_with(EINVAL);
	reg_io_t reg;
	memset(&reg, 0, sizeof(reg));
	reg.reg_addr = channel;
	int ret = request(fd, RUK_IOC_READ_SCAP_REG, &reg);
	*mv = ret == 0 ? reg.reg_val : 0;
	return ret;
}

int ruk_start_scap_hchk(int fd, u32_t mode)
{
	if (mode > HCHK_MODE_LAST)
		return fail_with(EINVAL);
	return request_val(fd, RUK_IOC_SCAP_HCHK_START, mode);
}
