/*
 * rukctl's supercap health-check and attribute commands: scap_calib starts a
 * health measurement after checking that the card can run one; setattr and
 * getattr set and read the attributes the firmware keeps, by name. Each
 * attribute argument is handled on its own: a bad one is reported and the
 * rest still go to the card; the exit status is -1 when any one failed, so
 * a script sees it. Numbers are read whole: a value that is not one is
 * refused and nothing is sent for it.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include "rc_common.h"
#include "ruk_numarg.h"
#include "ruklib.h"
#include "rukctl.h"

/* Room for a period written as text. */
static constexpr size_t PERIOD_TEXT_LEN = 256;

/* Health-measurement mode passed with the start request (not the attribute's encoding). */
enum { HCHK_MODE_OFFLINE = 0, HCHK_MODE_ONLINE = 1 };

int rc_scap_calib(int argc, char **argv)
{
	u32_t mode = HCHK_MODE_ONLINE;
	if (argc == 1) {
		if (strcasecmp(argv[0], "offline") == 0) {
			mode = HCHK_MODE_OFFLINE;
		} else if (uint64_t n = 0; num_whole(argv[0], NUM_DEC, UINT64_MAX, &n) && n != 0) {
			/* A number was the older way of scheduling the measurement. */
			fprintf(stderr, "Option deprecated. See 'setattr' option for more on "
					"health check scheduling\n");
			return -1;
		} else {
			fprintf(stderr, "Invalid option: %s\n", argv[0]);
			return -1;
		}
	}

	/* Busy only when the card says so (ETIME); any other failure in ping's own words. */
	if (ruk_ping(g_devfd) != 0) {
		if (errno == ETIME) {
			fprintf(stderr, "Device is busy. Please try later\n");
		} else {
			fprintf(stderr, "Firmware ping failed\n");
			perror("ioctl");
		}
		return -1;
	}
	ruk_info_t info;
	memset(&info, 0, sizeof(info));
	if (ruk_get_info(g_devfd, &info) != 0) {
		fprintf(stderr, "Failed to get device info.\n");
		return -1;
	}
	if (!(info.r_flags & RUK_FLAG_SCAP_CONNECTED)) {
		fprintf(stderr, "Supercap not connected. Cannot run health check\n");
		return -1;
	}
	if (info.r_flags & RUK_FLAG_HCHK_RUNNING) {
		fprintf(stderr, "Supercap health check already in progress\n");
		return 0;
	}
	if (mode == HCHK_MODE_ONLINE && !(info.r_flags & RUK_FLAG_ONLINE_HCHK_OK)) {
		fprintf(stderr, "Cannot start health measurement in online mode. "
				"Please try 'offline' mode\n");
		return -1;
	}

	int ret = ruk_ioctl_val(g_devfd, RUK_IOC_SCAP_HCHK_START, mode);
	if (ret == 0) {
		printf("Supercap health check started. Estimated time: 10 to 30 mins\n");
		printf("Run 'rukctl %s info' to see the progress\n", g_dev_fname);
		return 0;
	}
	if (errno == EBUSY) {
		fprintf(stderr, "Supercap health check already in progress.\n");
		return 0;
	}
	int err = errno;
	fprintf(stderr, "Start supercap health check failed: %d\n", shown_result(ret));
	errno = err;
	perror("ioctl");
	return shown_result(ret);
}

typedef struct ruk_attr_ent {
	u32_t attr_key;
	const char *attr_str;
} ruk_attr_ent_t;

static constexpr ruk_attr_ent_t ruk_attr_db[] = {
	{RU_OFFLINE_HCHK_ON_COLDBOOT, "pwronhchktype"},
	{RU_SCAP_HEALTHCHECK_SCHEDULE, "hchkschedule"},
	{RU_THERMAL_ALERT_TEMP, "maxtemp"},
};

/* get_attr_key's answer for a name not in the table. */
static constexpr u32_t ATTR_KEY_NONE = 0xFFFFFFFF;

static u32_t get_attr_key(const char *key_str)
{
	for (const ruk_attr_ent_t &e : ruk_attr_db)
		if (strcmp(key_str, e.attr_str) == 0)
			return e.attr_key;
	return ATTR_KEY_NONE;
}

/* 0 online, 1 offline: the encoding of RU_OFFLINE_HCHK_ON_COLDBOOT. */
static int get_pwronhchktype_value(const char *value_str)
{
	if (strcasecmp(value_str, "online") == 0)
		return 0;
	if (strcasecmp(value_str, "offline") == 0)
		return 1;
	fprintf(stderr, "Invalid option: %s\n", value_str);
	return -1;
}

/* Schedule units, in seconds. "disable" is 50 years of 365 days: never, in effect. */
static constexpr u64_t SECS_HOUR = 3600;
static constexpr u64_t SECS_DAY = 86400;
static constexpr u32_t SCHEDULE_DISABLED = 1576800000;

struct period_unit {
	char letter;
	u64_t seconds;
};

static constexpr period_unit g_period_units[] = {
	{'d', SECS_DAY}, {'w', 7 * SECS_DAY}, {'m', 30 * SECS_DAY},
};

/* Seconds of a one-letter unit that ends the text, or 0. */
static u64_t letter_unit(const char *suffix)
{
	if (suffix[1] != '\0')
		return 0;
	for (const period_unit &u : g_period_units)
		if (suffix[0] == u.letter || suffix[0] == u.letter - 'a' + 'A')
			return u.seconds;
	return 0;
}

/*
 * The period in seconds of <n><d|w|m>, <n>hours or disable; -1 after a
 * message. The count is read in full width and a period that does not fit
 * in 32 bits is refused, so no value reaches the card reduced modulo 2^32.
 * All ones would read as the error value, but every unit is a multiple of
 * 3600 seconds, so no accepted period can be all ones.
 */
static int get_hchkschedule_value(const char *value_str)
{
	u64_t period = SCHEDULE_DISABLED;
	if (strcasecmp(value_str, "disable") != 0) {
		uint64_t count = 0;
		const char *end = num_lead(value_str, NUM_DEC, UINT64_MAX, &count);
		if (end == nullptr || count == 0) {
			fprintf(stderr, "Invalid time period: %s\n", value_str);
			return -1;
		}
		if (*end == '\0') {
			fprintf(stderr, "Missing time period suffix [d|w|m]\n");
			return -1;
		}
		u64_t unit = strcasecmp(end, "hours") == 0 ? SECS_HOUR : letter_unit(end);
		if (unit == 0) {
			fprintf(stderr, "Invalid time suffix: %s\n", value_str);
			return -1;
		}
		if (count > UINT32_MAX / unit) {
			fprintf(stderr, "Invalid time period: %s\n", value_str);
			return -1;
		}
		period = count * unit;
	}

	char text[PERIOD_TEXT_LEN];
	ruk_relative_time2str(static_cast<u32_t>(period), text, sizeof(text));
	fprintf(stderr, "Setting health check schedule to once in: %s\n", text);
	return static_cast<int>(static_cast<u32_t>(period));
}

/* The value text of one key=value argument; false after a message. */
static bool attr_value(u32_t key, const char *value_str, u32_t *value)
{
	int v = 0;
	switch (key) {
	case RU_OFFLINE_HCHK_ON_COLDBOOT:
		v = get_pwronhchktype_value(value_str);
		break;
	case RU_SCAP_HEALTHCHECK_SCHEDULE:
		v = get_hchkschedule_value(value_str);
		break;
	case RU_THERMAL_ALERT_TEMP:
		/* Any 32-bit number goes: the firmware judges the temperature. */
		if (!num_whole32(value_str, NUM_DEC, UINT32_MAX, value)) {
			fprintf(stderr, "Invalid temperature: %s\n", value_str);
			return false;
		}
		return true;
	default:
		return false;
	}
	if (v == -1)
		return false;
	*value = static_cast<u32_t>(v);
	return true;
}

int rc_set_attr(int argc, char **argv)
{
	int result = 0;
	for (int i = 0; i < argc; i++) {
		char *eq = strchr(argv[i], '=');
		if (eq == nullptr) {
			fprintf(stderr, "Invalid option %s\n", argv[i]);
			result = -1;
			continue;
		}
		*eq = '\0';
		const char *key_str = argv[i];
		u32_t key = get_attr_key(key_str);
		if (key == ATTR_KEY_NONE) {
			fprintf(stderr, "Invalid key %s\n", key_str);
			result = -1;
			continue;
		}
		u32_t value = 0;
		if (!attr_value(key, eq + 1, &value)) {
			result = -1;
			continue;
		}
		if (ruk_set_attr(g_devfd, key, value) != 0) {
			int err = errno;
			fprintf(stderr, "Failed to set attr %s\n", key_str);
			errno = err;
			perror("ioctl");
			result = -1;
		}
	}
	return result;
}

int rc_get_attr(int argc, char **argv)
{
	int result = 0;
	for (int i = 0; i < argc; i++) {
		u32_t key = get_attr_key(argv[i]);
		if (key == ATTR_KEY_NONE) {
			fprintf(stderr, "Invalid key %s\n", argv[i]);
			result = -1;
			continue;
		}
		u32_t value = 0;
		if (ruk_get_attr(g_devfd, key, &value) != 0) {
			int err = errno;
			fprintf(stderr, "Failed to get attr %s\n", argv[i]);
			errno = err;
			perror("ioctl");
			result = -1;
			continue;
		}
		printf("%s = ", argv[i]);
		if (key == RU_OFFLINE_HCHK_ON_COLDBOOT) {
			printf("%s\n", value ? "offline" : "online");
		} else if (key == RU_SCAP_HEALTHCHECK_SCHEDULE) {
			char text[PERIOD_TEXT_LEN];
			ruk_relative_time2str(value, text, sizeof(text));
			printf("%s\n", text);
		} else {
			printf("%u C\n", value);
		}
	}
	return result;
}
