/*
 * ruk update: a card updated from a package, the way an operator can trust
 * and a script can check. The package is read once; its plan (shown as
 * `ruk plan` shows it) and the update read that same copy. A package the
 * checks refuse, or one for another or an unknown board, is refused before
 * anything is written. Nothing is written without a yes: the operator's
 * answer on a terminal, or --yes.
 *
 * Once confirmed, the card's lock is taken and held to the last write;
 * the plan is made again under it and must be the one shown (another
 * program may have changed the card while the question waited: the yes
 * was for another plan, so the update is refused), and the
 * count of images the library applied must be the plan's. A failure part
 * way leaves the card with a firmware that starts (the firmware record
 * names a new slot only once it is written whole); running the same
 * update again applies what is missing.
 */
#include <ctype.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "card_plan.h"
#include "card_text.h"
#include "fw_header.h"
#include "package_talk.h"
#include "plan_json.h"
#include "write_all.h"

namespace {

/* One line from the terminal; yes is "y" or "yes", in any case. */
bool operator_says_yes(const std::string &question)
{
	write_all(STDERR_FILENO, question);
	std::string answer;
	for (;;) {
		char ch;
		ssize_t n = read(STDIN_FILENO, &ch, 1);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0) {
			write_all(STDERR_FILENO, "\n");
			break;
		}
		if (ch == '\n')
			break;
		answer += static_cast<char>(tolower(static_cast<unsigned char>(ch)));
	}
	size_t start = answer.find_first_not_of(" \t\r");
	size_t end = answer.find_last_not_of(" \t\r");
	answer = start == std::string::npos ? "" : answer.substr(start, end - start + 1);
	return answer == "y" || answer == "yes";
}

bool same_plan(const ruk_pkg_plan_t &a, const ruk_pkg_plan_t &b)
{
	if (a.changes != b.changes || a.record_repair != b.record_repair || a.compatible != b.compatible ||
	    strcmp(a.pkg_ver, b.pkg_ver) != 0)
		return false;
	for (size_t i = 0; i < PKG_NR_IMAGES; i++)
		if (a.image[i].action != b.image[i].action ||
		    strcmp(a.image[i].card, b.image[i].card) != 0 ||
		    strcmp(a.image[i].version, b.image[i].version) != 0)
			return false;
	return true;
}

/* Holds the card's lock from the confirmation to the last write. */
struct card_hold {
	int fd;
	int result;
	explicit card_hold(int card_fd) : fd(card_fd), result(ruk_lock_card(card_fd)) {}
	card_hold(const card_hold &) = delete;
	card_hold &operator=(const card_hold &) = delete;
	~card_hold() { release(); }
	void release()
	{
		if (result == 0)
			ruk_unlock_card(fd);
		result = -1;
	}
};

struct update_run {
	const invocation &inv;
	card_plan c;
	ordered_json doc;
	std::string text;  /* for people, after the plan */

	explicit update_run(const invocation &i) : inv(i) {}

	/* The document, or the text with the reason on standard error. */
	int end(int status, const std::string &why = "")
	{
		if (inv.json) {
			if (status != ST_OK || !why.empty())
				doc["error"] = error_json(status, why);
			return emit_json(doc, status);
		}
		int written = text.empty() ? status : emit_text(text, status);
		if (!why.empty())
			write_all(STDERR_FILENO, "ruk: " + why + "\n");
		return written;
	}

	ordered_json result(int changes, bool pending, const ordered_json &reset) const
	{
		ordered_json applied = ordered_json::array();
		for (const ruk_plan_image_t &img : c.plan.image)
			if (img.action == RUK_PLAN_APPLY)
				applied.push_back(image_type_name(img.type));
		return {{"changes", changes}, {"applied", applied}, {"resetPending", pending},
			{"reset", reset}};
	}

	/* After the writes (or with none to make): the reset, or the word to make it. */
	int finish(int fd, int changes, bool pending, const std::string &waiting)
	{
		ordered_json reset = nullptr;
		int status = ST_OK;
		std::string why;
		const std::string &node = c.node;
		if (inv.reset && (changes > 0 || pending)) {
			std::string reset_text;
			status = reset_and_wait(fd, node, inv.timeout_s, &reset, &reset_text, &why);
			if (status == ST_OK) {
				text += reset_text;
				pending = reset["resetPending"].get<bool>();
			} else {
				why = "updated, but " + why;
				reset = nullptr;
			}
		} else if (pending) {
			text += "Firmware " + waiting + " waits for a reset: run `ruk reset " + node + "`\n";
		} else if (changes > 0) {
			text += "The card shows the new versions after a firmware reset: run `ruk reset " +
				node + "`\n";
		}
		doc["result"] = result(changes, pending, reset);
		return end(status, why);
	}
};

std::string applied_list(const ruk_pkg_plan_t &p)
{
	std::string list;
	for (const ruk_plan_image_t &img : p.image)
		if (img.action == RUK_PLAN_APPLY)
			list += (list.empty() ? "" : ", ") + image_type_name(img.type);
	return list;
}

}  // namespace

int run_update(const invocation &inv)
{
	std::vector<std::string> nodes;
	if (int st = pick_cards(inv, {inv.args[0]}, &nodes); st != ST_OK)
		return st;
	const std::string &node = nodes[0];
	const std::string &file = inv.args[1];
	package_snapshot pkg(file);
	update_run u(inv);
	/*
	 * Without the copy the file would be read again for each step, and what
	 * was confirmed need not be what is written: only a file the library
	 * refuses anyway (missing, not a regular file, empty) goes on.
	 */
	struct stat st;
	if (pkg.fd < 0 && stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
		return u.end(ST_FAILED, "the package " + file + " could not be read into memory (" +
						strerror(errno) + "); nothing written");
	card_open card(node);
	card_plan &c = u.c;
	int status = plan_for_card(card, node, pkg, file, &c);
	u.doc["card"] = {{"node", node}, {"serial", c.serial}};
	if (c.package_read)
		u.doc["package"] = plan_package_part(c);
	if (c.made) {
		u.doc["plan"] = plan_card_part(c);
		/* Shown before the question; the rest follows once the card has answered. */
		if (!inv.json && emit_text(plan_text(c), ST_OK) != ST_OK)
			return ST_FAILED;
	}
	if (status != ST_OK)
		return u.end(status, c.why(inv.json));
	/* The card at the node must still be the one the serial number named. */
	const std::string &name = inv.args[0];
	if (name.find('/') == std::string::npos && c.serial != name)
		return u.end(ST_NO_CARD, node + " now has the serial number '" + c.serial + "', not '" +
						 name + "'; nothing written");

	const ruk_pkg_plan_t &p = c.plan;
	if (p.changes == 0 && !p.record_repair) {
		/* The plan's text said so; a firmware waiting for its reset is the one thing left. */
		std::string waiting = planned_firmware(p);
		if (!inv.json && !(inv.reset && !waiting.empty()))
			return ST_OK;
		return u.finish(card.fd, 0, !waiting.empty(), waiting);
	}

	if (!inv.yes) {
		if (!isatty(STDIN_FILENO))
			return u.end(ST_REFUSED, "not confirmed: no terminal to ask on, nothing "
						 "written, give --yes");
		std::string question = "Update " + node + " (serial " + c.serial + ") from " +
				       card_package_version(p) + " to " +
				       valid_text(c.package.pkg_ver, sizeof(c.package.pkg_ver)) +
				       "? [y/N] ";
		if (!operator_says_yes(question))
			return u.end(ST_REFUSED, "not confirmed: nothing written");
	}

	card_hold hold(card.fd);
	if (hold.result != 0)
		return u.end(hold.result == -ETIME ? ST_BUSY : ST_FAILED,
			     node + (hold.result == -ETIME ? " is busy: another program keeps the card"
							    : ": the card's lock: " +
								      std::string(strerror(-hold.result))) +
				     "; nothing written");
	{
		ruk_pkg_plan_t again;
		package_talk talk(pkg.path, file, false);
		if (ruk_plan_package(card.fd, pkg.path.c_str(), &again) != 0) {
			std::string reason = strerror(errno), said = talk.line();
			return u.end(ST_FAILED, node + ": the card could not be planned again (" +
							(inv.json && !said.empty() ? said : reason) +
							"); nothing written");
		}
		if (!same_plan(p, again))
			return u.end(ST_REFUSED, "not confirmed: " + node + " changed after its plan "
						 "was shown (another program wrote to it); nothing written: "
						 "run ruk update again");
	}

	std::vector<char> path(pkg.path.begin(), pkg.path.end());
	path.push_back('\0');
	int applied;
	std::string said;
	{
		package_talk talk(pkg.path, file, true);
		applied = ruk_update_package(card.fd, path.data(), 0);
		said = talk.line();
	}
	const std::string again = "; the card keeps a firmware that starts: run the same `ruk update` "
				  "again to finish it";
	if (applied < 0)
		return u.end(ST_INCOMPLETE, node + ": the update failed part way (" +
						    (inv.json && !said.empty() ? said : strerror(-applied)) +
						    ")" + again);
	if (applied != p.changes)
		return u.end(ST_INCOMPLETE, node + ": the update applied " + std::to_string(applied) +
						    " of the " + std::to_string(p.changes) +
						    " images its plan had" + again);

	char waiting[FW_VER_LEN + 1] = "";
	int pending = ruk_get_reset_pending(card.fd, nullptr, waiting);
	hold.release();
	u.text = applied == 0 ? "Updated " + node + ": no image written, a firmware record copy repaired.\n"
			      : "Updated " + node + ": " + std::to_string(applied) +
					(applied == 1 ? " image" : " images") + " written (" +
					applied_list(p) + "), package " +
					valid_text(c.package.pkg_ver, sizeof(c.package.pkg_ver)) +
					" recorded.\n";
	if (pending < 0) {
		/* Written all the same: the result says what, a written firmware waits for its reset. */
		bool firmware = false;
		for (const ruk_plan_image_t &img : p.image)
			firmware |= img.action == RUK_PLAN_APPLY && img.type == FTYPE_FIRMWARE;
		u.doc["result"] = u.result(applied, firmware, nullptr);
		return u.end(ST_FAILED, node + ": updated, but whether a firmware waits for a reset "
					       "could not be read (" + strerror(-pending) + ")");
	}
	return u.finish(card.fd, applied, pending == 1, valid_text(waiting, sizeof(waiting)));
}
