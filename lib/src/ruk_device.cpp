/*
 * Device queries and controls: one driver request each. Nothing here prints.
 * Results: the request's own result (-1 with errno) is passed up unchanged,
 * except where a function turns every failure into -1; outputs are written
 * only after the request succeeded.
 */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <memory>
#include "ruklib.h"
#include "ruk_guards.h"

using namespace ruk_internal;

int ruk_get_dev_count(int fd, uint32_t *count)
{
	u32_t n = 0;
	*count = 0;
	int ret = ruk_ioctl(fd, RUK_IOC_GET_DEV_COUNT, &n);
	if (ret == 0)
		*count = n;
	return ret;
}

int ruk_wait_on_alerts(int fd, uint32_t *dev_map, uint32_t *alert_cause, uint32_t msec)
{
	ruk_alert_info_t alert;
	*dev_map = 0;
	*alert_cause = 0;
	memset(&alert, 0, sizeof(alert));
	alert.r_alert_wait_msec = msec;
	int ret = ruk_ioctl(fd, RUK_IOC_WAIT_ALERTS, &alert);
	if (ret != 0)
		return ret;
	*dev_map = alert.r_dev_map;
	*alert_cause = alert.r_alert_cause;
	return 0;
}

int ruk_get_dev_alert(int fd, uint32_t *alert_cause)
{
	u32_t cause = 0;
	*alert_cause = 0;
	int ret = ruk_ioctl(fd, RUK_IOC_GET_ALERT, &cause);
	if (ret != 0)
		return ret;
	*alert_cause = cause;
	return 0;
}

int ruk_clear_dev_alert(int fd, uint32_t alert_cause)
{
	return ruk_ioctl_val(fd, RUK_IOC_CLEAR_ALERT, alert_cause);
}

/* The driver is given a 4096-byte buffer; only its first 272 bytes count. */
int ruk_get_info(int fd, ruk_info_t *info)
{
	if (info == nullptr)
		return -EINVAL;
	std::unique_ptr<u8_t, decltype(&free)> buf(
		static_cast<u8_t *>(malloc(RUK_INFO_BUF_LEN)), &free);
	if (!buf)
		return -ENOMEM;
	memset(buf.get(), 0, sizeof(ruk_info_t));
	int ret = ruk_ioctl(fd, RUK_IOC_GET_INFO, buf.get());
	if (ret != 0)
		return ret;
	memcpy(info, buf.get(), sizeof(ruk_info_t));
	return 0;
}

/* Keeps the status bytes only; the write-readiness half is not passed on. */
int ruk_get_status(int fd, ruk_status_t *status)
{
	u64_t word = 0;
	if (ruk_ioctl(fd, RUK_IOC_GET_STATUS, &word) != 0)
		return -1;
	u32_t low = static_cast<u32_t>(word);
	memcpy(status, &low, sizeof(*status));
	return 0;
}

int ruk_ping(int fd)
{
	return ruk_ioctl_val(fd, RUK_IOC_PING, 0);
}

/* The caller provides room for RUK_THERMAL_MAX_RECS records. */
int ruk_read_thermal_log(int fd, ruk_temprec_t *trecords, uint32_t *nr_records)
{
	thermal_log_t tlog;
	memset(&tlog, 0, sizeof(tlog));
	tlog.temp_records = trecords;
	*nr_records = 0;
	if (ruk_ioctl(fd, RUK_IOC_GET_THERMAL_LOG, &tlog) < 0)
		return -1;
	*nr_records = tlog.nr_records;
	return 0;
}

/* Consuming, like ruk_clear_events: alone on the card (nested in a caller's hold). */
int ruk_clear_thermal_log(int fd, uint32_t nr_records)
{
	card_lock_guard lock(fd);
	if (!lock.held())
		return -1;
	return ruk_ioctl_val(fd, RUK_IOC_CLEAR_THERMAL_LOG, nr_records);
}

int ruk_set_attr(int fd, uint32_t attr_key, u32_t attr_value)
{
	attr_pair_t pair;
	memset(&pair, 0, sizeof(pair));
	pair.r_attr = attr_key;
	pair.r_value = attr_value;
	return ruk_ioctl(fd, RUK_IOC_SET_ATTR, &pair);
}

int ruk_get_attr(int fd, uint32_t attr_key, u32_t *attr_value)
{
	attr_pair_t pair;
	memset(&pair, 0, sizeof(pair));
	pair.r_attr = attr_key;
	if (ruk_ioctl(fd, RUK_IOC_GET_ATTR, &pair) < 0)
		return -1;
	*attr_value = pair.r_value;
	return 0;
}

/* Copies at most the window's 131072 bytes; the rest of buffer is untouched. */
int ruk_nvsram_dump(int fd, u8_t *buffer, u32_t bufsize)
{
	if (buffer == nullptr)
		return -EINVAL;
	window_guard win(fd, RUK_NVSRAM_WIN_OFF, RUK_NVSRAM_WIN_LEN);
	if (!win.ok())
		return -1;
	u32_t n = bufsize < RUK_NVSRAM_WIN_LEN ? bufsize : RUK_NVSRAM_WIN_LEN;
	ruk_pcie_memcpy(buffer, win.bytes(), n);
	return 0;
}
