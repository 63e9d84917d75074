/*
 * The value tables. Names, labels and their order follow the metric
 * contract the alert rules are written against: a rename here breaks them.
 */
#include "card_values.h"

#include "ruklib.h"

namespace {

using opt = std::optional<double>;

/* A value that is a field of the sample as it stands. */
#define FIELD(name) [](const card_sample &s) -> opt { return s.name; }

// Each row gives the metric name, the JSON key, the help text, the kind and a getter; the first
// three are all texts, so their order needs care. An empty result from a getter means the reading
// is absent, and card_values_json then leaves the key out; a flag row becomes true or false there.
// Error counts of the last backup are gauges, because the next backup may report fewer, while the
// running error totals are counters. The raw word's key is statusFlagWord because card_values_json
// stores its object of named flags under statusFlags, which would overwrite a row of that key.
constexpr value_row g_values[] = {
	{"ruk_firmware_uptime_seconds", "firmwareUptimeSeconds",
	 "Time since the card's firmware started.", value_kind::gauge,
	 FIELD(uptime_seconds)},
	{"ruk_supercap_charge_ratio", "supercapChargeRatio",
	 "Supercap charge, 1 for full.", value_kind::gauge,
	 FIELD(supercap_charge_ratio)},
	{"ruk_supercap_voltage_volts", "supercapVoltageVolts",
	 "Supercap voltage now.", value_kind::gauge,
	 FIELD(supercap_voltage)},
	{"ruk_supercap_expected_voltage_volts", "supercapExpectedVoltageVolts",
	 "Supercap voltage expected when charged.", value_kind::gauge,
	 FIELD(supercap_expected_voltage)},
	{"ruk_supercap_min_voltage_volts", "supercapMinVoltageVolts",
	 "Supercap minimum output voltage.", value_kind::gauge,
	 FIELD(supercap_min_voltage)},
	{"ruk_supercap_max_voltage_volts", "supercapMaxVoltageVolts",
	 "Supercap maximum output voltage.", value_kind::gauge,
	 FIELD(supercap_max_voltage)},
	{"ruk_supercap_trim_voltage_volts", "supercapTrimVoltageVolts",
	 "Supercap output voltage trim.", value_kind::gauge,
	 FIELD(supercap_trim_voltage)},
	{"ruk_supercap_capacitance_farads", "supercapCapacitanceFarads",
	 "Supercap capacitance measured by the last health check (absent before one).",
	 value_kind::gauge, FIELD(supercap_capacitance)},
	{"ruk_supercap_design_capacitance_farads", "supercapDesignCapacitanceFarads",
	 "Supercap design capacitance.", value_kind::gauge,
	 FIELD(supercap_design_capacitance)},
	{"ruk_supercap_capacitance_ratio", "supercapCapacitanceRatio",
	 "Measured capacitance over the design capacitance (absent before a health check).",
	 value_kind::gauge, FIELD(supercap_capacitance_ratio)},
	{"ruk_supercap_health_check_running", "supercapHealthCheckRunning",
	 "1 while a supercap health check runs.", value_kind::flag,
	 [](const card_sample &s) -> opt { return s.health_check_running ? 1 : 0; }},
	{"ruk_supercap_health_check_progress_ratio", "supercapHealthCheckProgressRatio",
	 "Progress of the running supercap health check, 1 for done (absent when none runs).",
	 value_kind::gauge, FIELD(health_check_progress_ratio)},
	{"ruk_supercap_next_health_check_timestamp_seconds",
	 "supercapNextHealthCheckTimestampSeconds",
	 "Unix time of the next supercap health check (absent when none is scheduled).",
	 value_kind::gauge, [](const card_sample &s) -> opt {
		 // fill_info leaves this empty when the card reports no scheduled check. A 0 in its place
		 // would read as a check due in 1970.
		 if (!s.next_health_check)
			 return std::nullopt;
		 // A double holds seconds of this size exactly, so 1800000000 stays whole and json_number
		 // writes it as an integer.
		 return static_cast<double>(*s.next_health_check);
	 }},
	{"ruk_status_flags", "statusFlagWord",
	 "The card's raw status flag word.", value_kind::gauge,
	 FIELD(flags)},
	{"ruk_data_valid", "dataValid",
	 "1 when the DRAM data is valid.", value_kind::flag,
	 [](const card_sample &s) -> opt { return (s.flags & RUK_FLAG_DATA_INVALID) ? 0 : 1; }},
	{"ruk_reset_pending", "resetPending",
	 "1 when firmware written to the card waits for the firmware reset that starts it "
	 "(absent while another program keeps the card).",
	 value_kind::flag, [](const card_sample &s) -> opt {
		 // Set only by read_flash_values, under the card's lock, so a busy card has no value here.
		 // Reporting 0 instead would claim that no firmware waits, which was never checked.
		 if (!s.reset_pending)
			 return std::nullopt;
		 return *s.reset_pending ? 1 : 0;
	 }},
	{"ruk_write_ready", "writeReady",
	 "1 when the card accepts writes.", value_kind::flag,
	 [](const card_sample &s) -> opt { return (s.flags & RUK_FLAG_WRITE_READY) ? 1 : 0; }},
	{"ruk_dram_size_bytes", "dramSizeBytes",
	 "DRAM size.", value_kind::gauge,
	 FIELD(dram_size)},
	{"ruk_dram_usable_size_bytes", "dramUsableSizeBytes",
	 "DRAM available for data.", value_kind::gauge,
	 FIELD(dram_usable_size)},
	{"ruk_dram_single_bit_errors_total", "dramSingleBitErrors",
	 "DRAM single-bit errors.", value_kind::counter,
	 FIELD(dram_single_bit_errors)},
	{"ruk_dram_multi_bit_errors_total", "dramMultiBitErrors",
	 "DRAM multi-bit errors.", value_kind::counter,
	 FIELD(dram_multi_bit_errors)},
	{"ruk_ssd_average_erases", "ssdAverageErases",
	 "SSD average erase count.", value_kind::gauge,
	 FIELD(ssd_average_erase_count)},
	{"ruk_ssd_program_errors_total", "ssdProgramErrors",
	 "SSD program errors.", value_kind::counter,
	 FIELD(ssd_program_errors)},
	{"ruk_ssd_erase_errors_total", "ssdEraseErrors",
	 "SSD erase errors.", value_kind::counter,
	 FIELD(ssd_erase_errors)},
	{"ruk_ssd_defective_blocks", "ssdDefectiveBlocks",
	 "SSD defective blocks (8 MiB each).", value_kind::gauge,
	 FIELD(ssd_defective_blocks)},
	{"ruk_events_unread", "eventsUnread",
	 "Events in the card's log not yet read.", value_kind::gauge,
	 FIELD(events_unread)},
	{"ruk_temperature_celsius", "temperatureCelsius",
	 "Board temperature now.", value_kind::gauge,
	 FIELD(temperature)},
	{"ruk_temperature_average_celsius", "temperatureAverageCelsius",
	 "Average board temperature.", value_kind::gauge,
	 FIELD(temperature_average)},
	{"ruk_temperature_max_celsius", "temperatureMaxCelsius",
	 "Highest board temperature.", value_kind::gauge,
	 FIELD(temperature_max)},
	{"ruk_temperature_min_celsius", "temperatureMinCelsius",
	 "Lowest board temperature.", value_kind::gauge,
	 FIELD(temperature_min)},
	{"ruk_temperature_alert_threshold_celsius", "temperatureAlertThresholdCelsius",
	 "Board temperature at which the card raises an alert.", value_kind::gauge,
	 FIELD(temperature_alert)},
	{"ruk_backup_completed", "backupCompleted",
	 "1 when the last backup completed.", value_kind::flag,
	 [](const card_sample &s) -> opt { return s.backup_completed ? 1 : 0; }},
	{"ruk_backup_io_errors", "backupIoErrors",
	 "IO errors of the last backup.", value_kind::gauge,
	 FIELD(backup_io_errors)},
	{"ruk_backup_duration_seconds", "backupDurationSeconds",
	 "Duration of the last backup.", value_kind::gauge,
	 FIELD(backup_duration)},
	{"ruk_backup_flush_duration_seconds", "backupFlushDurationSeconds",
	 "SSD flush time of the last backup.", value_kind::gauge,
	 FIELD(backup_flush_duration)},
	{"ruk_backup_supercap_duration_seconds", "backupSupercapDurationSeconds",
	 "Time the supercap kept the card alive in the last backup.", value_kind::gauge,
	 FIELD(backup_supercap_duration)},
	{"ruk_backup_supercap_start_voltage_volts", "backupSupercapStartVoltageVolts",
	 "Supercap voltage at the start of the last backup.", value_kind::gauge,
	 FIELD(backup_supercap_start_voltage)},
	{"ruk_backup_supercap_end_voltage_volts", "backupSupercapEndVoltageVolts",
	 "Supercap voltage at the end of the last backup.", value_kind::gauge,
	 FIELD(backup_supercap_end_voltage)},
	{"ruk_backup_dram_single_bit_errors", "backupDramSingleBitErrors",
	 "DRAM single-bit errors in the last backup.", value_kind::gauge,
	 FIELD(backup_dram_single_bit_errors)},
	{"ruk_backup_dram_multi_bit_errors", "backupDramMultiBitErrors",
	 "DRAM multi-bit errors in the last backup.", value_kind::gauge,
	 FIELD(backup_dram_multi_bit_errors)},
};

// Codes as the status request returns them, matched by state_text. A code without an entry still
// reaches the outputs as a number through the row's code key, so a state added by newer firmware
// is not lost.
constexpr state_name g_scap_states[] = {
	{SCAP_NOT_CONNECTED, "not_connected"}, {SCAP_CHARGING, "charging"},
	{SCAP_CHARGED, "charged"},             {SCAP_DISCHARGING, "discharging"},
	{SCAP_DEGRADED, "degraded"},
};
// Consulted only after a health check has measured the capacitance: fill_info sets supercap_health
// only when the measured value is not 0, so an unmeasured card gets no health name at all.
constexpr state_name g_scap_health[] = {
	{RUK_SC_VERY_GOOD, "very_good"}, {RUK_SC_GOOD, "good"}, {RUK_SC_FAIR, "fair"},
	{RUK_SC_LOW, "low"},             {RUK_SC_DEGRADED, "degraded"},
};
// The row that uses this table has no code key, so in the JSON a result missing here shows only as
// UNKNOWN_STATE, without its number.
constexpr state_name g_memory_test[] = {
	{DRAM_POST_SKIPPED, "skipped"}, {DRAM_POST_SUCCESS, "passed"}, {DRAM_POST_FAILED, "failed"},
};
// These describe the SSD state from the status request. The SSD_CONNECTED code here is a separate
// value from the RUK_FLAG_SSD_CONNECTED bit in the flag word, and the two are reported
// independently.
constexpr state_name g_ssd_states[] = {
	{SSD_NOT_CONNECTED, "not_connected"}, {SSD_ERASE_IN_PROGRESS, "erase_in_progress"},
	{SSD_CONNECTED, "connected"},         {SSD_NON_RESPONSIVE, "non_responsive"},
	{SSD_IO_FAILS, "io_fails"},           {SSD_NEED_TO_ERASE, "need_to_erase"},
	{SSD_EOL_REACHED, "eol_reached"},
};

using opt_code = std::optional<uint32_t>;

// Each row gives the state metric, the label that carries the state's name, its help text, the raw
// code's metric and help text, the JSON keys for name and code, the name table and the getter. The
// memory test passes nullptr for the three code entries, and card_values_json tests code_key
// before using it, so any other user of a row has to expect null there too. The health getter
// passes on an empty optional, which drops both the name and the code; the other getters always
// give a code.
constexpr state_row g_states[] = {
	{"ruk_supercap_state", "state", "1 for the supercap's present state.",
	 "ruk_supercap_state_code",
	 "The supercap state's raw code.", "supercapState", "supercapStateCode", g_scap_states,
	 [](const card_sample &s) -> opt_code { return s.supercap_state; }},
	{"ruk_supercap_health", "health",
	 "1 for the supercap health found by the last health check (absent before one).",
	 "ruk_supercap_health_code",
	 "The supercap health's raw code (absent before a health check).",
	 "supercapHealth", "supercapHealthCode", g_scap_health,
	 [](const card_sample &s) -> opt_code { return s.supercap_health; }},
	{"ruk_dram_memory_test", "result", "1 for the result of the DRAM test at start.", nullptr,
	 nullptr, "dramMemoryTest", nullptr, g_memory_test,
	 [](const card_sample &s) -> opt_code { return s.memory_test; }},
	{"ruk_ssd_state", "state", "1 for the SSD's present state.", "ruk_ssd_state_code",
	 "The SSD state's raw code.", "ssdState", "ssdStateCode", g_ssd_states,
	 [](const card_sample &s) -> opt_code { return s.ssd_state; }},
};

// Each row gives the bit, its label and its JSON key. Unlike the values, no flag is ever left out:
// a word with only the data-invalid and write-ready bits set gives two true entries and eight
// false ones. A bit without a row here is visible only in the raw flag word. dataInvalid keeps the
// card's own sense, so it is the opposite of the dataValid value above, which is derived from the
// same bit.
constexpr flag_row g_flags[] = {
	{RUK_FLAG_DATA_INVALID, "data_invalid", "dataInvalid"},
	{RUK_FLAG_WRITE_READY, "write_ready", "writeReady"},
	{RUK_FLAG_SSD_CONNECTED, "ssd_connected", "ssdConnected"},
	{RUK_FLAG_SCAP_CONNECTED, "supercap_connected", "supercapConnected"},
	{RUK_FLAG_SCAP_CHARGING, "supercap_charging", "supercapCharging"},
	{RUK_FLAG_SCAP_DISCHARGE, "supercap_discharge", "supercapDischarge"},
	{RUK_FLAG_HOST_DMA_INIT, "host_dma_initialized", "hostDmaInitialized"},
	{RUK_FLAG_HCHK_RUNNING, "health_check_running", "healthCheckRunning"},
	{RUK_FLAG_DATA_DIRTY, "data_dirty", "dataDirty"},
	{RUK_FLAG_ONLINE_HCHK_OK, "online_health_check_ok", "onlineHealthCheckOk"},
};

}  // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it
// and need no lock to read it from several threads. Rows come in table order, which
// card_values_json keeps in its ordered object.
std::span<const value_row> value_rows()
{
	return g_values;
}

std::span<const state_row> state_rows()
{
	return g_states;
}

std::span<const flag_row> flag_rows()
{
	return g_flags;
}

// Searches the row's own table, because the same number can mean different states in different
// rows. The first match wins, and a code without a name gives UNKNOWN_STATE, so callers need no
// null check. The returned text is constant and must not be freed.
const char *state_text(const state_row &row, uint32_t code)
{
	for (const state_name &n : row.names)
		if (n.code == code)
			return n.name;
	return UNKNOWN_STATE;
}
