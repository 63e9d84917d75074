/*
 * The card's SSD: format, trim, its IDENTIFY DEVICE page, and handing it a
 * firmware image, which the card applies before the request returns. The
 * image goes unchanged (the header-checked update is ruk_update_ssdfw).
 */
#include <errno.h>
#include <stdint.h>
#include <string.h>
#include "ruk_drv.h"
#include "ruklib.h"

using namespace ruk_internal;

int ruk_ssd_format(int fd)
{
	return request_val(fd, RUK_IOC_SSD_FORMAT, 0);
}

int ruk_ssd_trim(int fd)
{
	return request_val(fd, RUK_IOC_SSD_TRIM, 0);
}

int ruk_ssd_identify(int fd, ata_identify_data_t *id)
{
	if (!id)
		return fail_with(EINVAL);
	memset(id, 0, sizeof(*id));
	return request(fd, RUK_IOC_SSD_IDENTIFY, id);
}

/* The request carries a 32-bit size: a larger image is refused, not sent cut short. */
int ruk_send_ssd_fw(int fd, const void *image, size_t size)
{
	if (!image || size == 0)
		return fail_with(EINVAL);
	if (size > UINT32_MAX)
		return fail_with(EFBIG);
	return send_file_alone(fd, RUK_IOC_SSD_FW_UPDATE, image, size);
}
