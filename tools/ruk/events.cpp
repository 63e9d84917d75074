/*
 * ruk events: each card's unread events, oldest first, with severity and
 * the time on the host's clock: a stamp the card keeps as seconds since it
 * started is placed by its uptime read at the same moment
 * (ruk_stamp_unix_time), so it is as right as the host's clock; a calendar
 * stamp is taken as it is. Nothing is consumed unless --clear.
 *
 * --clear consumes exactly the events written out: every card's lock is
 * taken before its events are read and kept until they are cleared, the
 * whole output is written and checked first, and only then is each card's
 * read pointer moved by the count it showed. Output that could not be
 * written consumes nothing; events the firmware logs meanwhile stay
 * unread.
 */
#include <errno.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "card_events.h"
#include "card_open.h"
#include "card_text.h"
#include "ruk.h"
#include "write_all.h"

namespace {

struct card_read {
	std::string node;
	std::string serial;
	int status = ST_OK;
	std::string error;
	std::vector<card_event> events;
	std::unique_ptr<card_open> card;
	bool locked = false;

	card_read() = default;
	card_read(const card_read &) = delete;
	card_read &operator=(const card_read &) = delete;
	/* Every hold released before the descriptor closes. */
	~card_read()
	{
		if (locked)
			ruk_unlock_card(card->fd);
	}
	card_read &failed(int st, const std::string &why)
	{
		status = st;
		error = why;
		events.clear();
		return *this;
	}
};

void read_events(card_read &c, bool clear)
{
	c.card = std::make_unique<card_open>(c.node);
	int fd = c.card->fd;
	if (fd < 0) {
		c.failed(ST_NO_CARD, c.card->error());
		return;
	}
	ruk_info_t info;
	memset(&info, 0, sizeof(info));
	if (int ret = ruk_get_info(fd, &info); ret != 0) {
		c.failed(ST_NOT_ANSWERING, std::string("GET_INFO: ") + strerror(-ret));
		return;
	}
	int64_t now = time(nullptr);
	c.serial = card_serial(info);
	if (clear) {
		int ret = ruk_lock_card(fd);
		if (ret == -ETIME) {
			c.failed(ST_BUSY, "another program keeps the card (fuser -v " + c.node + ")");
			return;
		}
		if (ret != 0) {
			c.failed(ST_FAILED, std::string("flock: ") + strerror(-ret));
			return;
		}
		c.locked = true;
	}
	if (int ret = read_card_events(fd, info.r_uptime, now, &c.events); ret != 0)
		c.failed(ret == -ETIME ? ST_NOT_ANSWERING : ST_FAILED,
			 std::string("reading the events: ") + strerror(-ret));
}

std::string heading(const card_read &c)
{
	return c.serial.empty() ? c.node : c.node + " (serial " + c.serial + ")";
}

std::string card_text(const card_read &c, bool clear)
{
	if (c.status != ST_OK) {
		std::string what = status_code(c.status);  /* "not_answering": "not answering" */
		for (char &ch : what)
			ch = ch == '_' ? ' ' : ch;
		return heading(c) + ": " + what + ": " + c.error + "\n";
	}
	if (c.events.empty())
		return heading(c) + ": no unread event\n";
	size_t n = c.events.size();
	std::string text = heading(c) + ": " + std::to_string(n) + " unread event" +
			   (n == 1 ? "" : "s") + (clear ? ", cleared" : "") + "\n";
	for (const card_event &e : c.events)
		text += "  " + wall_time(e.unix_time) + "  " + padded(severity_name(e.severity), 9) +
			e.message + "\n";
	return text;
}

ordered_json card_json(const card_read &c, bool clear)
{
	ordered_json j;
	j["node"] = c.node;
	j["serial"] = c.serial;
	if (c.status != ST_OK) {
		j["error"] = error_json(c.status, c.error);
		return j;
	}
	ordered_json events = ordered_json::array();
	for (const card_event &e : c.events)
		events.push_back({{"time", time_json(e.unix_time)},
				  {"severity", severity_name(e.severity)},
				  {"code", e.code},
				  {"message", valid_text(e.message.c_str(), e.message.size())}});
	j["events"] = events;
	j["cleared"] = clear ? c.events.size() : 0;
	return j;
}

}  // namespace

int run_events(const invocation &inv)
{
	std::vector<std::string> named;
	if (int st = pick_cards(inv, inv.args, &named); st != ST_OK)
		return st;
	/*
	 * A card named twice (by node and by serial) is shown once: a second
	 * descriptor of it could not take the lock the first one holds.
	 */
	std::vector<std::string> nodes;
	for (const std::string &node : named)
		if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
			nodes.push_back(node);
	/* Each card in place: a card_read holds its card's lock until it goes. */
	std::vector<std::unique_ptr<card_read>> cards;
	int status = ST_OK;
	for (const std::string &node : nodes) {
		cards.push_back(std::make_unique<card_read>());
		card_read &c = *cards.back();
		c.node = node;
		read_events(c, inv.clear);
		if (status == ST_OK)
			status = c.status;
	}

	int written;
	if (inv.json) {
		ordered_json entries = ordered_json::array();
		for (const auto &c : cards)
			entries.push_back(card_json(*c, inv.clear));
		written = emit_json({{"cards", entries}}, ST_OK);
	} else {
		std::string text;
		for (const auto &c : cards)
			text += card_text(*c, inv.clear);
		written = emit_text(text, ST_OK);
	}
	if (written != ST_OK)
		return written;  /* nothing shown, nothing consumed */

	for (const auto &c : cards) {
		if (!c->locked || c->events.empty())
			continue;
		int ret = ruk_clear_events(c->card->fd, static_cast<uint32_t>(c->events.size()));
		if (ret != 0) {
			write_all(STDERR_FILENO, "ruk: " + c->node + ": clearing the events shown failed: " +
							 strerror(-ret) + "\n");
			if (status == ST_OK)
				status = ST_FAILED;
		}
	}
	return status;
}
