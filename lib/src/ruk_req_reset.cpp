/*
 * The firmware reset and the hard reset. Both are alone on the card: a
 * restarting firmware reads its record and slot from flash, so a reset waits
 * for a program that is writing them (an update) to finish.
 */
#include "ruk_drv.h"
#include "ruklib.h"

using namespace ruk_internal;

int ruk_fw_reset(int fd)
{
	return request_val_alone(fd, RUK_IOC_FW_RESET, 0);
}

int ruk_hard_reset(int fd)
{
	return request_val_alone(fd, RUK_IOC_HARD_RESET, 0);
}
