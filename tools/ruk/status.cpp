/*
 * ruk status: each card's values for people, in sections of aligned names
 * and values with their units, or the exporter's card entry in JSON. The
 * values are the device report's (rukctl info), read by the same calls.
 *
 * Dates: the card keeps time stamps either as calendar times or as
 * seconds since it started; the latter are placed on the host's clock by
 * the card's uptime read at the same moment (ruk_stamp_unix_time), so a
 * date is as right as the host's clock. The card's start is the reading's
 * host time less its uptime.
 */
#include <stdio.h>
#include <time.h>

#include <string>

#include "card_entry.h"
#include "ruk.h"
#include "ruklib.h"

namespace {

// Builds a text report or a JSON list from one reading per card. The text comes from a table whose
// rows pair a name with a function that turns the reading into a finished string, and one loop
// prints the rows in table order, padded into columns. The small formatting helpers ahead of the
// table keep rounding, units and placeholder words alike across rows. The command picks the nodes,
// reads them one after another, and carries the first status that is not OK through to the output
// call.
std::string fixed(double v, int decimals)
{
	char text[64];
	snprintf(text, sizeof(text), "%.*f", decimals, v);
	return text;
}

std::string whole(double v)
{
	return fixed(v, 0);
}

std::string yes_no(bool v)
{
	return v ? "yes" : "no";
}

// Takes its argument by value, so the underscores are replaced in a copy: "not_connected" becomes
// "not connected". An empty name gives "-", so a row built with this is never left out.
std::string words(std::string name)
{
	for (char &c : name)
		if (c == '_')
			c = ' ';
	return name.empty() ? "-" : name;
}

// Rounds to whole MiB: 1073741824 bytes give "1024 MiB", and anything under half a MiB gives "0
// MiB".
std::string mib(double bytes)
{
	return whole(bytes / (1024.0 * 1024.0)) + " MiB";
}

// One row of the report. The functions are plain pointers, so a row's lambda can't capture
// anything and must work from the reading and the time it is handed.
struct line {
	const char *section;  /* a new section's title, or nullptr */
	const char *name;
	/* The value with its unit; "" leaves the line out. */
	std::string (*value)(const card_sample &s, int64_t now);
};

// Row order is output order, and a row with nullptr belongs to the last title above it. Moving or
// removing a section's first row therefore means moving its title too.
const line LINES[] = {
	{"Identity", "Serial number", [](const card_sample &s, int64_t) { return s.serial; }},
	{nullptr, "Board revision",
	 [](const card_sample &s, int64_t) { return s.board_revision.value_or(s.busy ? "(busy)" : "-"); }},
	{nullptr, "Driver", [](const card_sample &s, int64_t) { return s.driver; }},
	{nullptr, "Firmware", [](const card_sample &s, int64_t) { return s.firmware; }},
	{nullptr, "Firmware after reset",
	 [](const card_sample &s, int64_t) {
		 // Both an unknown and a false pending state give an empty string and drop this row; the
		 // "Reset pending" row further down tells the two apart.
		 return s.reset_pending && *s.reset_pending
				? s.waiting_firmware + " (reset pending: `ruk reset " + s.node + "`)"
				: std::string();
	 }},
	{nullptr, "Package", [](const card_sample &s, int64_t) { return s.package.value_or(""); }},
	{nullptr, "Boot loader", [](const card_sample &s, int64_t) { return s.bootloader.value_or(""); }},
	{nullptr, "SSD firmware", [](const card_sample &s, int64_t) { return s.ssd_firmware; }},
	{nullptr, "EEPROM revision", [](const card_sample &s, int64_t) { return s.eeprom; }},
	{nullptr, "DDR configuration", [](const card_sample &s, int64_t) { return s.ddr_config; }},
	{"Firmware", "Started",
	 [](const card_sample &s, int64_t now) {
		 return wall_time(now - static_cast<int64_t>(s.uptime_seconds));
	 }},
	{nullptr, "Uptime",
	 [](const card_sample &s, int64_t) {
		 char text[64];
		 ruk_relative_time2str(s.uptime_seconds, text, sizeof(text));
		 return std::string(text) + " (" + std::to_string(s.uptime_seconds) + " s)";
	 }},
	{nullptr, "Reset pending",
	 [](const card_sample &s, int64_t) {
		 // An optional without a value means the state could not be read, which must not be shown
		 // as "no".
		 return s.reset_pending ? yes_no(*s.reset_pending) : std::string("unknown (card busy)");
	 }},
	{"Data", "Data valid",
	 [](const card_sample &s, int64_t) { return yes_no(!(s.flags & RUK_FLAG_DATA_INVALID)); }},
	{nullptr, "Write ready",
	 [](const card_sample &s, int64_t) { return yes_no(s.flags & RUK_FLAG_WRITE_READY); }},
	{nullptr, "Status flags",
	 [](const card_sample &s, int64_t) {
		 char text[16];
		 // Eight upper-case hex digits with leading zeros, so a flags value of 0x2A prints as
		 // 0000002A.
		 snprintf(text, sizeof(text), "%08X", s.flags);
		 // The explicit std::string fixes the lambda's deduced return type; returning the array
		 // itself would deduce char *, which does not fit the table's function pointer.
		 return std::string(text);
	 }},
	{"Supercap", "State",
	 [](const card_sample &s, int64_t) { return words(state_name_of(s, "supercapState")); }},
	{nullptr, "Voltage",
	 [](const card_sample &s, int64_t) {
		 return fixed(s.supercap_voltage, 3) + " V (expected " +
			fixed(s.supercap_expected_voltage, 3) + " V)";
	 }},
	{nullptr, "Charge",
	 [](const card_sample &s, int64_t) { return whole(s.supercap_charge_ratio * 100) + " %"; }},
	{nullptr, "Capacitance",
	 [](const card_sample &s, int64_t) {
		 // This check also covers the measured ratio, which is dereferenced below without a test
		 // of its own, so a reading has to set both values together.
		 if (!s.supercap_capacitance)
			 return std::string("not measured yet (design ") +
				whole(s.supercap_design_capacitance) + " F)";
		 // The ratio is a fraction of the design value: 0.9534 prints as "95.34 % of the design".
		 return whole(*s.supercap_capacitance) + " F (" +
			fixed(*s.supercap_capacitance_ratio * 100, 2) + " % of the design " +
			whole(s.supercap_design_capacitance) + " F)";
	 }},
	{nullptr, "Health",
	 [](const card_sample &s, int64_t) {
		 // An empty state name is caught here because words() would turn it into "-".
		 std::string h = state_name_of(s, "supercapHealth");
		 return h.empty() ? std::string("not measured yet") : words(h);
	 }},
	{nullptr, "Health check",
	 [](const card_sample &s, int64_t) {
		 // A running check takes precedence over a scheduled one, and a missing progress value
		 // counts as 0 %.
		 if (s.health_check_running)
			 return "running, " + whole(s.health_check_progress_ratio.value_or(0) * 100) +
				" % done";
		 if (s.next_health_check)
			 return "next at " + wall_time(*s.next_health_check);
		 return std::string("none scheduled");
	 }},
	{nullptr, "Voltage range",
	 [](const card_sample &s, int64_t) {
		 return fixed(s.supercap_min_voltage, 3) + " V to " + fixed(s.supercap_max_voltage, 3) +
			" V (trim " + fixed(s.supercap_trim_voltage, 3) + " V)";
	 }},
	{"DRAM", "Size",
	 [](const card_sample &s, int64_t) {
		 return mib(s.dram_size) + " (" + whole(s.dram_usable_size / (1024.0 * 1024.0)) +
			" MiB usable)";
	 }},
	{nullptr, "Memory test",
	 [](const card_sample &s, int64_t) { return words(state_name_of(s, "dramMemoryTest")); }},
	{nullptr, "Bit errors",
	 [](const card_sample &s, int64_t) {
		 return std::to_string(s.dram_single_bit_errors) + " single, " +
			std::to_string(s.dram_multi_bit_errors) + " multiple";
	 }},
	{"SSD", "State",
	 [](const card_sample &s, int64_t) { return words(state_name_of(s, "ssdState")); }},
	{nullptr, "Average erases",
	 [](const card_sample &s, int64_t) { return std::to_string(s.ssd_average_erase_count); }},
	{nullptr, "Errors",
	 [](const card_sample &s, int64_t) {
		 return std::to_string(s.ssd_program_errors) + " program, " +
			std::to_string(s.ssd_erase_errors) + " erase";
	 }},
	{nullptr, "Defective blocks",
	 [](const card_sample &s, int64_t) { return std::to_string(s.ssd_defective_blocks); }},
	{"Temperature", "Now",
	 [](const card_sample &s, int64_t) {
		 return std::to_string(s.temperature) + " C (alert at " +
			std::to_string(s.temperature_alert) + " C)";
	 }},
	{nullptr, "Average, min, max",
	 [](const card_sample &s, int64_t) {
		 return std::to_string(s.temperature_average) + " C, " +
			std::to_string(s.temperature_min) + " C, " + std::to_string(s.temperature_max) +
			" C";
	 }},
	{"Events", "Unread", [](const card_sample &s, int64_t) { return std::to_string(s.events_unread); }},
	{"Last backup", "Completed",
	 [](const card_sample &s, int64_t) { return yes_no(s.backup_completed); }},
	{nullptr, "IO errors",
	 [](const card_sample &s, int64_t) { return std::to_string(s.backup_io_errors); }},
	{nullptr, "Duration",
	 [](const card_sample &s, int64_t) {
		 return std::to_string(s.backup_duration) + " s (SSD flush " +
			std::to_string(s.backup_flush_duration) + " s)";
	 }},
	{nullptr, "On the supercap",
	 [](const card_sample &s, int64_t) {
		 return std::to_string(s.backup_supercap_duration) + " s, " +
			fixed(s.backup_supercap_start_voltage, 3) + " V to " +
			fixed(s.backup_supercap_end_voltage, 3) + " V";
	 }},
	{nullptr, "DRAM bit errors",
	 [](const card_sample &s, int64_t) {
		 return std::to_string(s.backup_dram_single_bit_errors) + " single, " +
			std::to_string(s.backup_dram_multi_bit_errors) + " multiple";
	 }},
};

// Wider than the longest name in the table, "Firmware after reset" with 20 characters, so even
// that one keeps two spaces before its value.
constexpr size_t NAME_WIDTH = 22;

std::string card_text(const card_sample &s, int64_t now)
{
	std::string text = s.node + "\n";
	// Without an answer there are no values to print, so the table is skipped and the node's line
	// is followed by just the reason.
	if (!s.up)
		return text + "  " + (reading_status(s) == ST_NO_CARD ? "not a card: " : "not answering: ") +
		       s.error + "\n";
	for (const line &l : LINES) {
		// The title goes out before the row's value is known, so it appears even when that first
		// row turns out empty.
		if (l.section)
			text += std::string("  ") + l.section + "\n";
		std::string v = l.value(s, now);
		if (v.empty())
			continue;
		std::string name = l.name;
		// A name of 22 characters or more still gets one space; the test also keeps the unsigned
		// subtraction from wrapping.
		name.append(name.size() < NAME_WIDTH ? NAME_WIDTH - name.size() : 1, ' ');
		text += "    " + name + v + "\n";
	}
	return text;
}

}  // namespace

int run_status(const invocation &inv)
{
	std::vector<std::string> nodes;
	if (int st = pick_cards(inv, inv.args, &nodes); st != ST_OK)
		return st;
	int status = ST_OK;
	ordered_json cards = ordered_json::array();
	std::string text;
	for (const std::string &node : nodes) {
		card_sample s = read_one_card(node);
		/* The times of one card all placed from its reading's moment. */
		int64_t now = s.up ? s.read_time : time(nullptr);
		// Only the first failure is kept, but the loop goes on, so the cards after it are still
		// read and shown.
		if (status == ST_OK)
			status = reading_status(s);
		// Each card's text already ends in a newline, so the extra one put before every card but
		// the first leaves a blank line between them.
		if (inv.json)
			cards.push_back(card_entry_json(s, now));
		else
			text += (text.empty() ? "" : "\n") + card_text(s, now);
	}
	if (inv.json)
		return emit_json({{"cards", cards}}, status);
	return emit_text(text, status);
}
