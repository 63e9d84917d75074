/*
 * --plan: what updating the cards with a package would change, as one JSON
 * document. The answers are the library's package plan, made of the
 * update's own checks and version comparisons, so the plan and a later
 * update cannot disagree; nothing is written to any card. A card that
 * cannot be planned carries the messages the library gave for it (the
 * update's own words), which also go to standard error.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "card_open.h"
#include "card_sample.h"
#include "card_text.h"
#include "exporter.h"
#include "fw_header.h"
#include "ruklib.h"

namespace {

using nlohmann::ordered_json;

constexpr const char *IMAGE_TYPES[] = {"bootloader", "ddr_config", "eeprom", "firmware",
				       "ssd_firmware"};
static_assert(sizeof(IMAGE_TYPES) / sizeof(IMAGE_TYPES[0]) == FTYPE_MAX, "one name per type");
constexpr const char *ACTIONS[] = {"apply", "current", "reset_pending"};
static_assert(RUK_PLAN_APPLY == 0 && RUK_PLAN_CURRENT == 1 && RUK_PLAN_RESET_PENDING == 2,
	      "action names in order");

std::string type_name(u32_t type)
{
	return type < FTYPE_MAX ? IMAGE_TYPES[type] : "type " + std::to_string(type);
}

ordered_json package_json(const std::string &file, const ruk_pkg_plan_t &p)
{
	ordered_json boards = ordered_json::array();
	for (int major = 1; major <= static_cast<int>(PKG_MATRIX_LEN); major++)
		for (int minor = 0; minor < 8; minor++)
			if (p.pkg_boards[major - 1] >> minor & 1)
				boards.push_back(dotted(major, minor));
	ordered_json images = ordered_json::array();
	for (const ruk_plan_image_t &img : p.image)
		images.push_back({{"type", type_name(img.type)},
				  {"version", valid_text(img.version, sizeof(img.version))}});
	return {{"file", file},
		{"version", valid_text(p.pkg_ver, sizeof(p.pkg_ver))},
		{"interruptible", p.interruptible != 0},
		{"boards", boards},
		{"images", images}};
}

ordered_json card_json(const ruk_pkg_plan_t &p)
{
	ordered_json c;
	if (p.board_known)
		c["boardRevision"] = dotted(p.board_major, p.board_minor);
	c["compatible"] = p.compatible != 0;
	c["package"] = {{"card", valid_text(p.card_pkg_ver, sizeof(p.card_pkg_ver))},
			{"package", valid_text(p.pkg_ver, sizeof(p.pkg_ver))}};
	ordered_json images = ordered_json::array();
	for (const ruk_plan_image_t &img : p.image)
		images.push_back({{"type", type_name(img.type)},
				  {"version", valid_text(img.version, sizeof(img.version))},
				  {"card", valid_text(img.card, sizeof(img.card))},
				  {"action", ACTIONS[img.action]}});
	c["images"] = images;
	c["recordRepair"] = p.record_repair != 0;
	c["changes"] = p.changes;
	return c;
}

/*
 * What the library says while one card is planned, kept as well as passed
 * on to standard error, where its messages go otherwise.
 */
struct message_capture {
	std::string all;
	bool capturing = true;

	static void keep(void *ctx, int stream, const char *text)
	{
		if (stream == RUK_LOG_OUT || stream == RUK_LOG_ERR)
			static_cast<message_capture *>(ctx)->all += text;
	}
	message_capture() { ruk_set_log_fn(keep, this); }
	message_capture(const message_capture &) = delete;
	message_capture &operator=(const message_capture &) = delete;
	~message_capture() { restore(); }
	void restore()
	{
		if (!capturing)
			return;
		route_library_messages();
		capturing = false;
	}
	/* The messages as one line ("A; B"), after passing them on. */
	std::string text()
	{
		restore();
		write_all(STDERR_FILENO, all);
		std::string line;
		size_t start = 0;
		while (start < all.size()) {
			size_t end = all.find('\n', start);
			if (end == std::string::npos)
				end = all.size();
			if (end > start)
				line += (line.empty() ? "" : "; ") + all.substr(start, end - start);
			start = end + 1;
		}
		return valid_text(line.c_str(), line.size());
	}
};

/*
 * The package's bytes, read once: the package's plan and every card's read
 * this copy, so a file replaced or rewritten meanwhile cannot give a
 * document whose parts describe two packages. The copy is a sealed memory
 * file, named through /proc. A file that cannot be copied (missing, not a
 * regular file, empty) is left to the library, whose messages name it.
 */
struct package_snapshot {
	int fd = -1;
	std::string path;

	explicit package_snapshot(const std::string &file) : path(file)
	{
		int in = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		struct stat st;
		if (in < 0)
			return;
		if (fstat(in, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
		    st.st_size <= INT_MAX)
			copy(in);
		close(in);
	}
	package_snapshot(const package_snapshot &) = delete;
	package_snapshot &operator=(const package_snapshot &) = delete;
	~package_snapshot()
	{
		if (fd >= 0)
			close(fd);
	}

private:
	void copy(int in)
	{
		int out = memfd_create("ruk_exporter-package", MFD_CLOEXEC | MFD_ALLOW_SEALING);
		if (out < 0)
			return;
		char buf[65536];
		ssize_t n;
		bool ok = true;
		while (ok && (n = read(in, buf, sizeof(buf))) != 0) {
			if (n < 0) {
				ok = errno == EINTR;
				continue;
			}
			ok = write_all(out, std::string(buf, static_cast<size_t>(n)));
		}
		const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
		if (!ok || fcntl(out, F_ADD_SEALS, seals) != 0) {
			close(out);
			return;
		}
		fd = out;
		path = "/proc/self/fd/" + std::to_string(out);
	}
};

ordered_json plan_card(const std::string &node, const std::string &file)
{
	ordered_json c;
	c["node"] = node;
	card_open card(node);
	if (card.fd < 0) {
		std::string err = card.error();
		fprintf(stderr, "%s: %s\n", node.c_str(), err.c_str());
		c.update({{"serial", ""}, {"planned", false}, {"busy", false}, {"error", err}});
		return c;
	}
	ruk_info_t info;
	c["serial"] = ruk_get_info(card.fd, &info) == 0 ? card_serial(info) : "";

	ruk_pkg_plan_t p;
	message_capture messages;
	int ret = ruk_plan_package(card.fd, file.c_str(), &p);
	std::string said = messages.text();
	c["planned"] = ret == 0;
	c["busy"] = p.busy != 0;
	if (ret != 0)
		c["error"] = said.empty() ? "plan failed" : said;
	else
		c.update(card_json(p));
	return c;
}

}  // namespace

int plan_package(const std::string &file, const std::vector<std::string> &nodes, std::string *text)
{
	package_snapshot bytes(file);
	ruk_pkg_plan_t whole;
	if (ruk_plan_package(-1, bytes.path.c_str(), &whole) != 0)
		return 1;
	ordered_json cards = ordered_json::array();
	int status = 0;
	for (const std::string &node : nodes.empty() ? find_card_nodes() : nodes) {
		cards.push_back(plan_card(node, bytes.path));
		if (!cards.back()["planned"].get<bool>())
			status = 1;
	}
	ordered_json doc;
	doc["package"] = package_json(file, whole);
	doc["cards"] = cards;
	auto replace = ordered_json::error_handler_t::replace;
	*text = doc.dump(2, ' ', false, replace) + "\n";
	return status;
}
