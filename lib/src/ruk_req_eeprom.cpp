/*
 * The card's EEPROM, raw: read whole, or written from the start with up to
 * its size. The header-checked update is ruk_update_eeprom.
 */
#include <errno.h>
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"

using namespace ruk_internal;

int ruk_eeprom_read(int fd, void *buf, size_t size)
{
	if (!buf || size < RUK_EEPROM_SIZE)
		return fail_with(EINVAL);
	file_info_t info;
	memset(&info, 0, sizeof(info));
	info.file_buf = static_cast<u8_t *>(buf);
	info.file_size = RUK_EEPROM_SIZE;
	return request(fd, RUK_IOC_EEPROM_READ, &info);
}

int ruk_eeprom_write(int fd, const void *data, size_t size)
{
	if (!data || size == 0)
		return fail_with(EINVAL);
	if (size > RUK_EEPROM_SIZE)
		return fail_with(EFBIG);
	return send_file_alone(fd, RUK_IOC_EEPROM_UPDATE, data, size);
}
