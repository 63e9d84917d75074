/*
 * What one reading of one card gave: a plain record in base units (bytes,
 * seconds, volts, farads, ratios of 1), filled from the same requests and
 * conversions as the device report, so both output forms and the report
 * agree. Codes stay raw; card_values.h names them.
 */
#ifndef RUK_CARD_REPORT_CARD_SAMPLE_H
#define RUK_CARD_REPORT_CARD_SAMPLE_H

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct card_sample {
	std::string node;
	std::string serial;  /* "" until the device information was read (or remembered) */
	bool up = false;     /* every request answered; the values below hold */
	std::string error;   /* why not, when !up: "GET_INFO: Timer expired" */
	bool busy = false;   /* the lock stayed taken past its bound: no board revision */

	/* Identity, as the report's texts. */
	std::string driver;
	std::string firmware;
	std::string ssd_firmware;
	std::string eeprom;
	std::string ddr_config;
	std::optional<std::string> board_revision;  /* read under the lock, when known */
	/* The firmware record's, read under the lock when a copy is valid. */
	std::optional<std::string> package;
	std::optional<std::string> bootloader;
	/* Firmware written to the card that starts at its next reset (under the lock). */
	std::optional<bool> reset_pending;
	std::string waiting_firmware;  /* its version, when one waits */
	uint32_t uptime_seconds = 0;
	/* The host's time when the uptime was read: the one base on which the
	 * card's times are placed, so that they agree with each other. */
	int64_t read_time = 0;

	uint32_t supercap_state = 0;
	double supercap_charge_ratio = 0;
	double supercap_voltage = 0;
	double supercap_expected_voltage = 0;
	double supercap_min_voltage = 0;
	double supercap_max_voltage = 0;
	double supercap_trim_voltage = 0;
	/* Measured by a health check; the report shows none of them before one. */
	std::optional<double> supercap_capacitance;
	std::optional<double> supercap_capacitance_ratio;
	std::optional<uint32_t> supercap_health;
	double supercap_design_capacitance = 0;
	bool health_check_running = false;
	std::optional<double> health_check_progress_ratio;  /* while one runs */
	std::optional<int64_t> next_health_check;           /* Unix time, when scheduled */

	uint32_t flags = 0;

	double dram_size = 0;
	double dram_usable_size = 0;
	uint32_t memory_test = 0;
	uint32_t dram_single_bit_errors = 0;
	uint32_t dram_multi_bit_errors = 0;

	uint32_t ssd_state = 0;
	uint32_t ssd_average_erase_count = 0;
	uint32_t ssd_program_errors = 0;
	uint32_t ssd_erase_errors = 0;
	uint32_t ssd_defective_blocks = 0;

	uint32_t events_unread = 0;

	uint32_t temperature = 0;
	uint32_t temperature_average = 0;
	uint32_t temperature_max = 0;
	uint32_t temperature_min = 0;
	uint32_t temperature_alert = 0;

	bool backup_completed = false;
	uint32_t backup_io_errors = 0;
	uint32_t backup_duration = 0;
	uint32_t backup_flush_duration = 0;
	uint32_t backup_supercap_duration = 0;
	double backup_supercap_start_voltage = 0;
	double backup_supercap_end_voltage = 0;
	uint32_t backup_dram_single_bit_errors = 0;
	uint32_t backup_dram_multi_bit_errors = 0;
};

/* One pass over the cards. */
struct scrape_result {
	std::vector<card_sample> cards;
	double seconds = 0;  /* the pass took */
	size_t failing() const;
};

/* The card nodes present now, /dev/tvruk0 before /dev/tvruk10. */
std::vector<std::string> find_card_nodes();
/*
 * Reads one card; never consumes, writes nothing but the flash window's
 * selection. Waits for the card's lock only until LOCK_DEADLINE (one try
 * once it has passed).
 */
card_sample read_card(const std::string &node, std::chrono::steady_clock::time_point lock_deadline);

/*
 * What a run keeps from one pass to the next (--listen): the serial number
 * each node last gave, so that a card that cannot be read keeps its
 * series' identity, and the reads that had not answered when their pass
 * ended, so that a card that does not answer has one read out at a time.
 */
struct card_job;
struct scrape_memory {
	std::map<std::string, std::string> serials;
	std::map<std::string, std::shared_ptr<card_job>> unanswered;
};

/*
 * Reads the given nodes (every node present when none are given), each on
 * a thread of its own, so that a busy card costs its own values only: a
 * card whose lock is held past BOUND is up and busy, a card that has not
 * answered its requests by then (and a little after, for the others to
 * finish) is not up, "no answer within BOUND". A pass lasts at most BOUND
 * plus that margin.
 */
scrape_result scrape(const std::vector<std::string> &nodes, std::chrono::milliseconds bound,
		     scrape_memory *memory);

#endif /* RUK_CARD_REPORT_CARD_SAMPLE_H */
