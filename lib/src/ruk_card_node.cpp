/*
 * Telling a card's node from any other path before anything is sent to it.
 * A character device is not enough: /dev/zero, /dev/null and terminals are
 * character devices too, and a request or a window mapped on them ends in a
 * wrong value or SIGBUS (some devices, a watchdog, act on a mere open). What
 * identifies a card is the kernel's name for the node's device number, the
 * name the driver gives its nodes ("tvruk" and the card's number; udev and
 * devtmpfs name /dev/tvrukN after it), read from the device's sysfs entry.
 * It goes by the number, not the path, so a link or a node made elsewhere
 * for a card is a card, and a node called tvruk0 for something else is not.
 * The path is judged before it is opened and the opened descriptor again,
 * since the path may be replaced in between.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include "ruklib.h"
#include "ruk_card_node.h"
#include "ruk_errno_guard.h"

using namespace ruk_internal;

/* The kernel name's stem; the card's number follows it. */
static constexpr char CARD_NAME_STEM[] = "tvruk";
/* A uevent file is a few short lines; more than this is not one. */
static constexpr size_t UEVENT_MAX = 4096;

static bool card_name(const char *name, size_t len)
{
	/* DEVNAME may place the node in a subfolder of /dev: its last part counts. */
	const char *slash = static_cast<const char *>(memrchr(name, '/', len));
	if (slash) {
		len -= static_cast<size_t>(slash + 1 - name);
		name = slash + 1;
	}
	size_t stem = sizeof(CARD_NAME_STEM) - 1;
	if (len <= stem || memcmp(name, CARD_NAME_STEM, stem) != 0)
		return false;
	for (size_t i = stem; i < len; i++)
		if (name[i] < '0' || name[i] > '9')
			return false;
	return true;
}

bool ruk_internal::uevent_names_card(const char *text, size_t len)
{
	static constexpr char KEY[] = "DEVNAME=";
	size_t key = sizeof(KEY) - 1;
	size_t at = 0;
	while (at < len) {
		const char *nl = static_cast<const char *>(memchr(text + at, '\n', len - at));
		size_t end = nl ? static_cast<size_t>(nl - text) : len;
		if (end - at > key && memcmp(text + at, KEY, key) == 0)
			return card_name(text + at + key, end - at - key);
		at = end + 1;
	}
	return false;
}

/* Whether the character device numbered rdev is a card; without its sysfs entry it is not. */
static bool card_number(dev_t rdev)
{
	char path[64];
	snprintf(path, sizeof(path), "/sys/dev/char/%u:%u/uevent", major(rdev), minor(rdev));
	int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	char text[UEVENT_MAX];
	size_t len = 0;
	while (len < sizeof(text)) {
		ssize_t n = read(fd, text + len, sizeof(text) - len);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		len += static_cast<size_t>(n);
	}
	close(fd);
	return uevent_names_card(text, len);
}

static int judge(const struct stat &st)
{
	if (!S_ISCHR(st.st_mode))
		return RUK_NODE_NOT_CHR;
	return card_number(st.st_rdev) ? RUK_NODE_CARD : RUK_NODE_NOT_CARD;
}

int ruk_open_card(const char *path, int *fd)
{
	*fd = -1;
	struct stat st;
	memset(&st, 0, sizeof(st));
	if (stat(path, &st) != 0)
		return RUK_NODE_NO_STAT;
	int verdict = judge(st);
	if (verdict != RUK_NODE_CARD)
		return verdict;
	int opened = open(path, O_RDWR | O_CLOEXEC);
	if (opened < 0)
		return RUK_NODE_NO_OPEN;
	memset(&st, 0, sizeof(st));
	verdict = fstat(opened, &st) != 0 ? RUK_NODE_NO_FSTAT : judge(st);
	if (verdict != RUK_NODE_CARD) {
		errno_kept kept;  /* the caller reports fstat's errno, not close's */
		close(opened);
		return verdict;
	}
	*fd = opened;
	return RUK_NODE_CARD;
}
