/*
 * ruk plan: what updating a card from a package would do, found by the
 * library's package plan (the update's own checks and comparisons, under
 * the card's lock, nothing written). A package for another board, or a
 * card whose board is unknown, is planned all the same and shown, with
 * status 5: an update would refuse it.
 */
#include <errno.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "card_plan.h"
#include "card_text.h"
#include "fw_header.h"
#include "package_talk.h"
#include "plan_json.h"

namespace {

std::string text_of(const char *bytes, size_t room)
{
	return valid_text(bytes, room);
}

/* "board 3.2", "boards 3.0 and 3.2", "boards 3.0, 3.1 and 3.2". */
std::string boards_of(const ruk_pkg_plan_t &p)
{
	// Each entry of pkg_boards is one major revision, counted from 1, and each of its low eight
	// bits a minor one. With bits 0 and 2 set in pkg_boards[2], the list is 3.0 and 3.2.
	std::vector<std::string> boards;
	for (int major = 1; major <= static_cast<int>(PKG_MATRIX_LEN); major++)
		for (int minor = 0; minor < 8; minor++)
			if (p.pkg_boards[major - 1] >> minor & 1)
				boards.push_back(dotted(major, minor));
	if (boards.empty())
		return "no board";
	std::string text = (boards.size() == 1 ? "board " : "boards ") + boards[0];
	// The last board is joined with "and", those before it with commas; a single board skips the
	// loop.
	for (size_t i = 1; i < boards.size(); i++)
		text += (i + 1 == boards.size() ? " and " : ", ") + boards[i];
	return text;
}

std::string board_of(const ruk_pkg_plan_t &p)
{
	return p.board_known ? dotted(p.board_major, p.board_minor) : std::string("unknown");
}

std::string images(int n)
{
	return std::to_string(n) + (n == 1 ? " image" : " images");
}

/* What an update would do, in one or two sentences. */
std::string outcome(const card_plan &c)
{
	const ruk_pkg_plan_t &p = c.plan;
	// Must come before the compatibility test, whose sentence names the card's board and would
	// have only "unknown" to put there.
	if (!p.board_known)
		return "The card's board revision is unknown: an update would be refused.\n";
	if (!p.compatible)
		return "The package is not for board " + board_of(p) + ": an update would be refused.\n";
	// Only images that would be written count as downgrades or as new firmware. One that waits for
	// a reset is noted apart, since it gets its own sentence at the end.
	int older = 0;
	bool firmware = false;
	std::string waiting;
	for (const ruk_plan_image_t &img : p.image) {
		if (img.action == RUK_PLAN_APPLY && img.older)
			older++;
		if (img.action == RUK_PLAN_APPLY && img.type == FTYPE_FIRMWARE)
			firmware = true;
		if (img.action == RUK_PLAN_RESET_PENDING)
			waiting = text_of(img.version, sizeof(img.version));
	}
	std::string text;
	// A record repair is not among the changes, so zero changes has two outcomes. With two
	// changes, one of them older and one the firmware, the text is "2 images would be written (1
	// older than the card's: downgrade); the firmware starts at the next reset."
	if (p.changes == 0 && !p.record_repair)
		text = "Nothing to do: the card has every image of the package.";
	else if (p.changes == 0)
		text = "No image would be written; a firmware record copy would be repaired.";
	else
		text = images(p.changes) + " would be written" +
		       (older ? " (" + std::to_string(older) + " older than the card's: downgrade)" : "") +
		       (firmware ? "; the firmware starts at the next reset" : "") + "." +
		       (p.record_repair ? " A firmware record copy would be repaired too." : "");
	text += "\n";
	// Added whatever the first sentence says: a card with nothing to write may still need a reset
	// to run the firmware it holds.
	if (!waiting.empty())
		text += "Firmware " + waiting + " waits for a reset: run `ruk reset " + c.node + "`.\n";
	return text;
}

}  // namespace

std::string card_package_version(const ruk_pkg_plan_t &p)
{
	std::string v = text_of(p.card_pkg_ver, sizeof(p.card_pkg_ver));
	return v.empty() ? "(none)" : v;
}

std::string planned_firmware(const ruk_pkg_plan_t &p)
{
	// Firmware to be written and firmware waiting for a reset both count; only an image with
	// action RUK_PLAN_CURRENT is passed over. The result is empty when no firmware image is left.
	for (const ruk_plan_image_t &img : p.image)
		if (img.type == FTYPE_FIRMWARE && img.action != RUK_PLAN_CURRENT)
			return text_of(img.version, sizeof(img.version));
	return "";
}

// Fills *out in stages, so a caller can tell how far it got: package_read once the package is
// accepted, serial once the card answers, made once the comparison is complete. The status
// returned is ST_OK or the one refuse() has stored in *out with its message.
int plan_for_card(const card_open &card, const std::string &node, const package_snapshot &pkg,
		  const std::string &file, card_plan *out)
{
	out->node = node;
	out->file = file;
	// Captures the pointer by value, so the failure lands in the caller's card_plan; said holds
	// the library's own words, when there are any.
	auto refuse = [out](int status, const std::string &message, const std::string &said = "") {
		out->status = status;
		out->message = message;
		out->said = said;
		return status;
	};
	{
		// The inner block ends this talk before the card is asked for its information, which puts
		// the command's own sinks back. It also keeps the words of this pass out of the second
		// one's line().
		package_talk talk(pkg.path, file, false);
		// Descriptor -1 plans the package with no card. A bad package is therefore refused even
		// when the card can't be opened, and out->package is there to name its boards later.
		if (ruk_plan_package(-1, pkg.path.c_str(), &out->package) != 0)
			return refuse(ST_REFUSED, "package " + file + " refused", talk.line());
	}
	out->package_read = true;
	// Tested only now, so that with a bad package and a missing card the package is what gets
	// reported.
	if (card.fd < 0)
		return refuse(ST_NO_CARD, node + ": " + card.error());
	ruk_info_t info;
	if (int ret = ruk_get_info(card.fd, &info); ret != 0)
		return refuse(ST_NOT_ANSWERING, node + ": the card's firmware does not answer (" +
							std::string(strerror(-ret)) + ")");
	out->serial = card_serial(info);

	package_talk talk(pkg.path, file, false);
	// The plan is read even though the call failed: its busy field tells a card held by another
	// program (status 3) from other failures (status 7).
	if (ruk_plan_package(card.fd, pkg.path.c_str(), &out->plan) != 0) {
		if (out->plan.busy)
			return refuse(ST_BUSY, node + " is busy: another program keeps the card",
				      talk.line());
		// Copied at once, before the calls that build the message can change errno.
		std::string reason = strerror(errno);
		return refuse(ST_FAILED, node + ": the card could not be planned (" + reason + ")",
			      talk.line());
	}
	// Set before the board checks: a refusal for the board still leaves a complete plan to show.
	out->made = true;
	if (!out->plan.board_known)
		return refuse(ST_REFUSED, node + ": the card's board revision is unknown");
	if (!out->plan.compatible)
		return refuse(ST_REFUSED, "package " + file + " is for " + boards_of(out->package) +
						  ", not for the card's board " + board_of(out->plan));
	return ST_OK;
}

ordered_json plan_card_part(const card_plan &c)
{
	ordered_json part = plan_card_json(c.plan);
	// Entry i of "images" is taken to be image[i] of the plan, so both must keep one order. The
	// flag is set for an older image whatever its action, while outcome() counts only those to be
	// written.
	for (size_t i = 0; i < PKG_NR_IMAGES; i++)
		part["images"][i]["downgrade"] = c.plan.image[i].older != 0;
	return part;
}

ordered_json plan_package_part(const card_plan &c)
{
	return plan_package_json(c.file, c.package);
}

std::string plan_text(const card_plan &c)
{
	const ruk_pkg_plan_t &p = c.plan;
	// The first line comes from the plan made without a card, the rest from the card's own, so
	// this needs a card_plan with made set.
	std::string text = "Package " + c.file + ": " + text_of(c.package.pkg_ver, sizeof(c.package.pkg_ver)) +
			   ", for " + boards_of(c.package) +
			   (c.package.interruptible ? "" : " (must not be interrupted)") + "\n";
	text += "Card " + c.node + " (serial " + c.serial + "): board " + board_of(p) + ", package " +
		card_package_version(p) + "\n\n";
	std::vector<std::vector<std::string>> rows = {{"TYPE", "CARD", "", "PACKAGE", "ACTION"}};
	for (const ruk_plan_image_t &img : p.image) {
		std::string card = text_of(img.card, sizeof(img.card));
		rows.push_back({image_type_name(img.type), card.empty() ? "-" : card, "->",
				text_of(img.version, sizeof(img.version)),
				std::string(plan_action_name(img.action)) +
					(img.older ? " (older: downgrade)" : "")});
	}
	return text + text_table(rows, "  ") + "\n" + outcome(c);
}

int run_plan(const invocation &inv)
{
	std::vector<std::string> nodes;
	// The command table demands exactly two operands, so args[0] and args[1] exist here.
	if (int st = pick_cards(inv, {inv.args[0]}, &nodes); st != ST_OK)
		return st;
	const std::string &file = inv.args[1];
	package_snapshot pkg(file);
	// A card that can't be opened is not tested here; plan_for_card() reports it after reading the
	// package.
	card_open card(nodes[0]);
	card_plan c;
	int status = plan_for_card(card, nodes[0], pkg, file, &c);
	// Tests made, not status: a plan refused for its board has status 5 and is still printed,
	// while without a plan there is only the error.
	if (!c.made)
		return fail(inv, status, c.why(inv.json));
	if (inv.json) {
		// ordered_json keeps insertion order, so node and serial come ahead of the merged plan
		// fields.
		ordered_json on_card = {{"node", c.node}, {"serial", c.serial}};
		on_card.update(plan_card_part(c));
		return emit_json({{"package", plan_package_part(c)}, {"card", on_card}}, status);
	}
	return emit_text(plan_text(c), status);
}
