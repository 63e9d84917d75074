// ruk_list_cards [PACKAGE]: lists the Ruk cards of this host with their
// status, and with a package file, what updating each card to it would do.
//
// An example of the library's use from outside the project: every call
// gives 0 (or a count) on success and a negated errno on failure, so the
// program tests the result and prints strerror(-result). The library's
// own messages are kept out of the output; the program prints only what
// it chooses to.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fw_header.h"
#include "ruklib.h"

namespace {

// The driver numbers its nodes from 0; a node is asked for by name, so a
// card whose node is not in the directory listing is found as well.
constexpr int MAX_CARDS = 32;

// A quiet log sink: the library's messages are dropped.
void quiet(void *, int, const char *) {}

const char *image_name(u32_t type)
{
	switch (type) {
	case FTYPE_BOOTLOADER: return "boot loader";
	case FTYPE_DDR_CONFIG: return "DDR configuration";
	case FTYPE_EEPROM: return "EEPROM";
	case FTYPE_FIRMWARE: return "firmware";
	case FTYPE_SSD_FW: return "SSD firmware";
	default: return "unknown image";
	}
}

const char *action_text(int action)
{
	switch (action) {
	case RUK_PLAN_APPLY: return "apply";
	case RUK_PLAN_CURRENT: return "current";
	case RUK_PLAN_RESET_PENDING: return "waits for a firmware reset";
	default: return "?";
	}
}

// A fixed-width text field of a card record, up to its first NUL.
std::string field(const char *text, size_t width)
{
	return std::string(text, strnlen(text, width));
}

// The card's status and information; 0 or the failing call's negated errno.
int show_card(const char *node, int fd)
{
	ruk_status_t status;
	int ret = ruk_get_status(fd, &status);
	if (ret < 0)
		return ret;
	ruk_info_t info;
	ret = ruk_get_info(fd, &info);
	if (ret < 0)
		return ret;
	char serial[sizeof(info.r_sn)];
	ruk_info_serial(&info, serial);
	std::printf("%s: serial %s, firmware %s, supercap %u%% charged\n", node,
		    field(serial, sizeof(serial)).c_str(),
		    field(info.r_fw_ver, sizeof(info.r_fw_ver)).c_str(), status.r_scap_charge);
	return 0;
}

// What an update to the package would do to the card; 0 or the negated errno.
int show_plan(int fd, const char *package)
{
	ruk_pkg_plan_t plan;
	int ret = ruk_plan_package(fd, package, &plan);
	if (ret == -ETIME) {
		std::printf("  package: the card is busy, try later\n");
		return 0;
	}
	if (ret < 0)
		return ret;
	std::printf("  package %s: %s, %d image%s to apply\n", plan.pkg_ver,
		    plan.compatible ? "for this board" : "NOT for this board", plan.changes,
		    plan.changes == 1 ? "" : "s");
	for (const ruk_plan_image_t &img : plan.image)
		std::printf("    %-17s %-14s card %-14s %s\n", image_name(img.type), img.version,
			    img.card[0] ? img.card : "-", action_text(img.action));
	return 0;
}

}  // namespace

int main(int argc, char **argv)
{
	if (argc > 2) {
		std::fprintf(stderr, "usage: %s [PACKAGE]\n", argv[0]);
		return 2;
	}
	const char *package = argc == 2 ? argv[1] : nullptr;
	// The library's own messages would mix with the listing.
	ruk_set_log_fn(quiet, nullptr);

	int found = 0, failed = 0;
	for (int i = 0; i < MAX_CARDS; i++) {
		std::string node = "/dev/tvruk" + std::to_string(i);
		int fd = -1;
		int ret = ruk_open_card(node.c_str(), &fd, nullptr);
		if (ret == -ENOENT)
			continue;  // no such node
		found++;
		if (ret == 0) {
			ret = show_card(node.c_str(), fd);
			if (ret == 0 && package)
				ret = show_plan(fd, package);
			close(fd);
		}
		if (ret < 0) {
			std::printf("%s: %s\n", node.c_str(), std::strerror(-ret));
			failed++;
		}
	}
	if (found == 0)
		std::printf("no cards\n");
	return failed == 0 ? 0 : 1;
}
