/*
 * The Prometheus form. Each family is filled card by card and created only
 * when a card has a value for it, so that none is left empty; a card that
 * could not be read has only its availability series. Every card series
 * is labelled node and serial.
 */
#include <sstream>
#include <string_view>

#include <prometheus/counter.h>
#include <prometheus/gauge.h>
#include <prometheus/text_serializer.h>

#include "card_values.h"
#include "exporter.h"

namespace {

using prometheus::Labels;

Labels card_labels(const card_sample &s)
{
	return {{"node", s.node}, {"serial", s.serial}};
}

// Takes the labels by value, so the caller's set stays as it was and can be reused for the next
// series. emplace does not overwrite: a name already present, such as node, keeps its first value.
Labels with(Labels labels, const std::string &name, const std::string &value)
{
	labels.emplace(name, value);
	return labels;
}

/* The registry merges a family asked for again by name. */
void set_gauge(prometheus::Registry &reg, const char *name, const char *help, const Labels &labels,
	       double value)
{
	// Adding the same labels to a family again gives back the existing gauge, and Set replaces its
	// value.
	prometheus::BuildGauge().Name(name).Help(help).Register(reg).Add(labels).Set(value);
}

void set_counter(prometheus::Registry &reg, const char *name, const char *help,
		 const Labels &labels, double value)
{
	// A counter can only be raised, so the card's total goes in as one increment from 0. This
	// holds only in a fresh registry: filling one twice with a total of 40 would export 80, where
	// a gauge would still show 40.
	prometheus::BuildCounter().Name(name).Help(help).Register(reg).Add(labels).Increment(value);
}

void add_availability(prometheus::Registry &reg, const std::vector<card_sample> &cards)
{
	for (const card_sample &s : cards)
		set_gauge(reg, "ruk_card_up", "1 when the card was read, 0 when it could not be.",
			  card_labels(s), s.up ? 1 : 0);
	// The reason is a label and the value is constantly 1, so a card failing for another reason
	// becomes a different series.
	for (const card_sample &s : cards)
		if (!s.up)
			set_gauge(reg, "ruk_card_read_error",
				  "Why the card could not be read "
				  "(present while ruk_card_up is 0).",
				  with(card_labels(s), "reason", s.error), 1);
	for (const card_sample &s : cards)
		set_gauge(reg, "ruk_card_busy",
			  "1 when another program held the card's lock past its bound: values that "
			  "need the flash window are left out.",
			  card_labels(s), s.busy ? 1 : 0);
}

void add_identity(prometheus::Registry &reg, const std::vector<card_sample> &cards)
{
	for (const card_sample &s : cards) {
		if (!s.up)
			continue;
		Labels l = card_labels(s);
		l.emplace("driver", s.driver);
		l.emplace("firmware", s.firmware);
		l.emplace("ssd_firmware", s.ssd_firmware);
		l.emplace("eeprom", s.eeprom);
		l.emplace("ddr_config", s.ddr_config);
		set_gauge(reg, "ruk_card_info", "Versions of the card's driver and components.", l,
			  1);
	}
	for (const card_sample &s : cards)
		if (s.up && s.board_revision)
			set_gauge(reg, "ruk_board_info",
				  "The board revision (absent when the card was busy or "
				  "its board data names none).",
				  with(card_labels(s), "revision", *s.board_revision), 1);
	// Both values are required: a card with a package but no boot loader text gets no series, not
	// one with an empty label.
	for (const card_sample &s : cards) {
		if (!s.up || !s.package || !s.bootloader)
			continue;
		Labels l = card_labels(s);
		l.emplace("package", *s.package);
		l.emplace("bootloader", *s.bootloader);
		set_gauge(reg, "ruk_package_info",
			  "The package last applied and the boot loader, as the firmware record keeps "
			  "them (absent when the card was busy or no record copy is valid).",
			  l, 1);
	}
}

void add_value(prometheus::Registry &reg, const value_row &row,
	       const std::vector<card_sample> &cards)
{
	for (const card_sample &s : cards) {
		if (!s.up)
			continue;
		// No value leaves the series out, so a reader can tell an unknown value from a real 0.
		std::optional<double> v = row.get(s);
		if (!v)
			continue;
		if (row.kind == value_kind::counter)
			set_counter(reg, row.metric, row.help, card_labels(s), *v);
		else
			set_gauge(reg, row.metric, row.help, card_labels(s), *v);
	}
}

void add_state(prometheus::Registry &reg, const state_row &row,
	       const std::vector<card_sample> &cards)
{
	for (const card_sample &s : cards) {
		if (!s.up)
			continue;
		std::optional<uint32_t> code = row.get(s);
		if (!code)
			continue;
		// Each name of the row becomes its own series, 1 for the current state and 0 for the
		// others. With three names and the second current, the card exports 0, 1, 0, and then 0
		// for the unknown state. The zeros matter: a state that was left reads 0 instead of
		// disappearing.
		std::string_view now = state_text(row, *code);
		Labels l = card_labels(s);
		for (const state_name &n : row.names)
			set_gauge(reg, row.metric, row.help, with(l, row.label, n.name),
				  now == n.name ? 1 : 0);
		set_gauge(reg, row.metric, row.help, with(l, row.label, UNKNOWN_STATE),
			  now == UNKNOWN_STATE ? 1 : 0);
		// The raw code is exported only for rows that name a metric for it; it tells apart codes
		// that share the unknown state.
		if (row.code_metric)
			set_gauge(reg, row.code_metric, row.code_help, card_labels(s), *code);
	}
}

void add_flags(prometheus::Registry &reg, const std::vector<card_sample> &cards)
{
	for (const card_sample &s : cards) {
		if (!s.up)
			continue;
		// Clear flags are exported as 0, so a card that was read has a series for every row.
		for (const flag_row &f : flag_rows())
			set_gauge(reg, "ruk_status_flag", "1 when the status flag is set.",
				  with(card_labels(s), "flag", f.name), (s.flags & f.bit) ? 1 : 0);
	}
}

}  // namespace

// Expects an empty registry, because set_counter adds to what is there; both prometheus_text and
// the HTTP collector build a new one for each result.
void fill_registry(prometheus::Registry &reg, const scrape_result &scrape)
{
	const std::vector<card_sample> &cards = scrape.cards;

	add_availability(reg, cards);
	add_identity(reg, cards);
	for (const value_row &row : value_rows())
		add_value(reg, row, cards);
	for (const state_row &row : state_rows())
		add_state(reg, row, cards);
	add_flags(reg, cards);

	// These series describe the exporter, not a card, so they carry no node or serial and are
	// present even when no card was found.
	set_gauge(reg, "ruk_exporter_build_info", "The exporter's version, value 1.",
		  {{"version", RUK_VERSION}}, 1);
	set_gauge(reg, "ruk_exporter_scrape_duration_seconds",
		  "Time the exporter took to read the cards.", {}, scrape.seconds);
	set_gauge(reg, "ruk_exporter_cards", "Cards found.", {},
		  static_cast<double>(scrape.cards.size()));
	set_gauge(reg, "ruk_exporter_cards_failing",
		  "Cards that could not be read (ruk_card_up 0).", {},
		  static_cast<double>(scrape.failing()));
}

std::string prometheus_text(const scrape_result &scrape)
{
	// Being local, the registry keeps nothing between calls: series of a card that has gone, or of
	// an earlier error reason, are not carried into the next text.
	prometheus::Registry reg;
	fill_registry(reg, scrape);
	std::ostringstream out;
	prometheus::TextSerializer().Serialize(out, reg.Collect());
	return out.str();
}
