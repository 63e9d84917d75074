/*
 * ruk reset: a firmware reset, then the wait until the firmware answers
 * again and what it runs now. The reset request goes under the card's
 * lock: a card another program keeps is busy and nothing is sent, and a
 * request that times out under our own hold is the firmware's silence.
 * The wait polls the firmware (ping, then the device information) every
 * 100 ms up to --timeout; the versions come from a reading of the card as
 * `ruk status` makes it, once the firmware answers.
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "card_entry.h"
#include "card_open.h"
#include "card_text.h"
#include "ruk.h"
#include "ruklib.h"

namespace {

using std::chrono::steady_clock;

constexpr auto POLL = std::chrono::milliseconds(100);

bool answers(int fd)
{
	ruk_info_t info;
	return ruk_ping(fd) == 0 && ruk_get_info(fd, &info) == 0;
}

std::string line(const char *name, const std::string &value)
{
	std::string n = name;
	n.append(n.size() < 20 ? 20 - n.size() : 1, ' ');
	return "  " + n + value + "\n";
}

std::string serial_of(int fd)
{
	ruk_info_t info;
	return ruk_get_info(fd, &info) == 0 ? card_serial(info) : "";
}

}  // namespace

int reset_and_wait(int fd, const std::string &node, long timeout_s, ordered_json *part,
		   std::string *text, std::string *why)
{
	if (int held = ruk_lock_card(fd); held != 0) {
		*why = held == -ETIME ? node + " is busy: another program keeps the card"
				      : node + ": the card's lock: " + strerror(-held);
		return held == -ETIME ? ST_BUSY : ST_FAILED;
	}
	auto start = steady_clock::now();
	int ret = ruk_fw_reset(fd);
	ruk_unlock_card(fd);
	if (ret != 0) {
		*why = node + (ret == -ETIME ? ": the firmware does not answer the reset request ("
					     : ": the firmware reset failed (") +
		       strerror(-ret) + ")";
		return ret == -ETIME ? ST_NOT_ANSWERING : ST_FAILED;
	}
	auto deadline = start + std::chrono::seconds(timeout_s);
	while (!answers(fd)) {
		if (steady_clock::now() >= deadline) {
			*why = node + ": the firmware did not answer within " + std::to_string(timeout_s) +
			       " s of the reset";
			return ST_NOT_ANSWERING;
		}
		std::this_thread::sleep_for(POLL);
	}
	double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();

	card_sample s = read_one_card(node);
	if (!s.up) {
		*why = node + " answered after the reset, then not: " + s.error;
		return reading_status(s);
	}
	if (!s.reset_pending) {
		*why = node + " answers after the reset, but another program keeps the card: "
			      "what it runs could not be read";
		return ST_BUSY;
	}
	ordered_json versions;
	versions["firmware"] = s.firmware;
	if (s.package)
		versions["package"] = *s.package;
	if (s.bootloader)
		versions["bootloader"] = *s.bootloader;
	versions["ssdFirmware"] = s.ssd_firmware;
	versions["eeprom"] = s.eeprom;
	versions["ddrConfig"] = s.ddr_config;
	*part = {{"secondsToAnswer", static_cast<double>(static_cast<long>(seconds * 1000)) / 1000},
		 {"versions", versions},
		 {"resetPending", *s.reset_pending}};

	char took[32];
	snprintf(took, sizeof(took), "%.1f", seconds);
	*text = std::string("The firmware was reset and answered after ") + took + " s; it runs:\n";
	*text += line("Firmware", s.firmware);
	*text += line("Package", s.package.value_or("(none recorded)"));
	*text += line("Boot loader", s.bootloader.value_or("(none recorded)"));
	*text += line("SSD firmware", s.ssd_firmware);
	*text += line("EEPROM revision", s.eeprom);
	*text += line("DDR configuration", s.ddr_config);
	*text += line("Reset pending", *s.reset_pending ? "yes: " + s.waiting_firmware +
								  " waits for another reset"
							: std::string("no"));
	return ST_OK;
}

int run_reset(const invocation &inv)
{
	std::vector<std::string> nodes;
	if (int st = pick_cards(inv, {inv.args[0]}, &nodes); st != ST_OK)
		return st;
	const std::string &node = nodes[0];
	card_open card(node);
	if (card.fd < 0)
		return fail(inv, ST_NO_CARD, node + ": " + card.error());
	/* A silent firmware gives no serial now; the reset may wake it. */
	std::string serial = serial_of(card.fd);
	ordered_json part;
	std::string text, why;
	int status = reset_and_wait(card.fd, node, inv.timeout_s, &part, &text, &why);
	if (status != ST_OK)
		return fail(inv, status, why);
	if (serial.empty())
		serial = serial_of(card.fd);
	if (inv.json) {
		ordered_json doc = {{"card", {{"node", node}, {"serial", serial}}}};
		doc.update(part);
		return emit_json(doc, ST_OK);
	}
	return emit_text(node + " (serial " + serial + ")\n" + text, ST_OK);
}
