/*
 * The driver's own answers and the card's low-level controls: the driver
 * version, register access, the driver's DMA pointers and the firmware
 * version as text, forced ECC, the DDR voltage and error injection.
 */
#include <errno.h>
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"

using namespace ruk_internal;

/* DDR voltage selectors: 0 1.62 V, 1 1.75 V, 2 1.8 V, 3 1.98 V. */
static constexpr u32_t DDR_VOL_LAST = 3;

int ruk_get_drv_version(int fd, ruk_drv_version_t *version)
{
	if (!version)
		return fail_with(EINVAL);
	memset(version, 0, sizeof(*version));
	return request(fd, RUK_IOC_DRV_VERSION, version);
}

int ruk_reg_read(int fd, u32_t addr, u32_t *value)
{
	if (!value)
		return fail_with(EINVAL);
	reg_io_t reg;
	memset(&reg, 0, sizeof(reg));
	reg.reg_addr = addr;
	int ret = request(fd, RUK_IOC_REG_RW, &reg);
	*value = ret == 0 ? reg.reg_val : 0;
	return ret;
}

int ruk_reg_write(int fd, u32_t addr, u32_t value)
{
	reg_io_t reg;
	memset(&reg, 0, sizeof(reg));
	reg.rw = 1;
	reg.reg_addr = addr;
	reg.reg_val = value;
	return request(fd, RUK_IOC_REG_RW, &reg);
}

/*
 * The driver writes NUL-terminated text into a buffer of its own length;
 * one byte more stays 0, so even a driver that fills it leaves text.
 */
static int driver_text(int fd, unsigned long code, size_t driver_len, char *text, size_t size)
{
	if (!text || size < driver_len + 1)
		return fail_with(EINVAL);
	memset(text, 0, size);
	return request(fd, code, text);
}

int ruk_dma_dump_text(int fd, char *text, size_t size)
{
	return driver_text(fd, RUK_IOC_DMA_DUMP, RUK_DMA_DUMP_LEN, text, size);
}

int ruk_fw_version_text(int fd, char *text, size_t size)
{
	return driver_text(fd, RUK_IOC_GET_FW_VER, RUK_FW_VER_BUF_LEN, text, size);
}

int ruk_set_forced_ecc(int fd, int on, u8_t ecc)
{
	if (on)
		return request_val(fd, RUK_IOC_FORCED_ECC_ON, ecc);
	return request_val(fd, RUK_IOC_FORCED_ECC_OFF, 0);
}

int ruk_select_ddr_vol(int fd, u32_t selector)
{
	if (selector > DDR_VOL_LAST)
		return fail_with(EINVAL);
	return request_val(fd, RUK_IOC_DDR_VOL_SELECT, selector);
}

int ruk_inject_error(int fd, u32_t error_nr)
{
	if (error_nr < RUK_INJE_SCAP_DISCONNECT || error_nr > RUK_INJE_INV_DATA)
		return fail_with(EINVAL);
	return request_val(fd, RUK_IOC_INJECT_ERROR, error_nr);
}
