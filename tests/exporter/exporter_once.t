ruk_exporter --once reads each card once and prints the metrics. It asks a
card what `rukctl DEV info` asks, with the same conversions, so every value
equals the report's: report_agrees.py looks up each value the verbose report
shows (and checks that what the report leaves out is left out).

  $ . "$TESTDIR/setup.sh"
  $ agrees() {
  >   from=$(date +%s)
  >   on "$1" ruk_exporter --device "$card_node" --once > "$1.prom"
  >   status=$?
  >   to=$(date +%s)
  >   on "$1" rukctl "$card_node" info v > "$1.report"
  >   python3 "$TESTDIR/report_agrees.py" "$1.report" "$1.prom" \
  >     "$(ruksim show "$1" info.r_uptime | cut -d= -f2)" "$from" "$to" || echo "disagree"
  >   return $status
  > }

A healthy card, whole. The scrape's duration and the next health check's Unix
time (the card's relative stamp placed against its uptime; checked by
report_agrees.py) change from run to run; the exporter's version is the
project's (checked below).

  $ ruksim create healthy > /dev/null
  $ agrees healthy
  59 values agree with the report
  $ sed -e 's/^\(ruk_exporter_scrape_duration_seconds\) .*/\1 (time)/' \
  >     -e 's/^\(ruk_supercap_next_health_check_timestamp_seconds{.*}\) .*/\1 (time)/' \
  >     -e 's/^\(ruk_exporter_build_info{version="\)[^"]*/\1(version)/' healthy.prom
  # HELP ruk_dram_single_bit_errors_total DRAM single-bit errors.
  # TYPE ruk_dram_single_bit_errors_total counter
  ruk_dram_single_bit_errors_total{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_dram_multi_bit_errors_total DRAM multi-bit errors.
  # TYPE ruk_dram_multi_bit_errors_total counter
  ruk_dram_multi_bit_errors_total{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_ssd_program_errors_total SSD program errors.
  # TYPE ruk_ssd_program_errors_total counter
  ruk_ssd_program_errors_total{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_ssd_erase_errors_total SSD erase errors.
  # TYPE ruk_ssd_erase_errors_total counter
  ruk_ssd_erase_errors_total{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_card_up 1 when the card was read, 0 when it could not be.
  # TYPE ruk_card_up gauge
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_card_busy 1 when another program held the card's lock past its bound: values that need the flash window are left out.
  # TYPE ruk_card_busy gauge
  ruk_card_busy{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_card_info Versions of the card's driver and components.
  # TYPE ruk_card_info gauge
  ruk_card_info{ddr_config="7",driver="1.2.3",eeprom="3",firmware="RUK-FW 2.4.1",node="/dev/tvruk0",serial="RK2411000123",ssd_firmware="SF3.1.0 "} 1
  # HELP ruk_board_info The board revision (absent when the card was busy or its board data names none).
  # TYPE ruk_board_info gauge
  ruk_board_info{node="/dev/tvruk0",revision="3.2",serial="RK2411000123"} 1
  # HELP ruk_package_info The package last applied and the boot loader, as the firmware record keeps them (absent when the card was busy or no record copy is valid).
  # TYPE ruk_package_info gauge
  ruk_package_info{bootloader="RUK-BOOT 1.6.2",node="/dev/tvruk0",package="RUK-PKG 2.4.1",serial="RK2411000123"} 1
  # HELP ruk_firmware_uptime_seconds Time since the card's firmware started.
  # TYPE ruk_firmware_uptime_seconds gauge
  ruk_firmware_uptime_seconds{node="/dev/tvruk0",serial="RK2411000123"} 93784
  # HELP ruk_supercap_charge_ratio Supercap charge, 1 for full.
  # TYPE ruk_supercap_charge_ratio gauge
  ruk_supercap_charge_ratio{node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_supercap_voltage_volts Supercap voltage now.
  # TYPE ruk_supercap_voltage_volts gauge
  ruk_supercap_voltage_volts{node="/dev/tvruk0",serial="RK2411000123"} 4.9
  # HELP ruk_supercap_expected_voltage_volts Supercap voltage expected when charged.
  # TYPE ruk_supercap_expected_voltage_volts gauge
  ruk_supercap_expected_voltage_volts{node="/dev/tvruk0",serial="RK2411000123"} 5
  # HELP ruk_supercap_min_voltage_volts Supercap minimum output voltage.
  # TYPE ruk_supercap_min_voltage_volts gauge
  ruk_supercap_min_voltage_volts{node="/dev/tvruk0",serial="RK2411000123"} 4.5
  # HELP ruk_supercap_max_voltage_volts Supercap maximum output voltage.
  # TYPE ruk_supercap_max_voltage_volts gauge
  ruk_supercap_max_voltage_volts{node="/dev/tvruk0",serial="RK2411000123"} 5.1
  # HELP ruk_supercap_trim_voltage_volts Supercap output voltage trim.
  # TYPE ruk_supercap_trim_voltage_volts gauge
  ruk_supercap_trim_voltage_volts{node="/dev/tvruk0",serial="RK2411000123"} 0.025
  # HELP ruk_supercap_capacitance_farads Supercap capacitance measured by the last health check (absent before one).
  # TYPE ruk_supercap_capacitance_farads gauge
  ruk_supercap_capacitance_farads{node="/dev/tvruk0",serial="RK2411000123"} 38
  # HELP ruk_supercap_design_capacitance_farads Supercap design capacitance.
  # TYPE ruk_supercap_design_capacitance_farads gauge
  ruk_supercap_design_capacitance_farads{node="/dev/tvruk0",serial="RK2411000123"} 40
  # HELP ruk_supercap_capacitance_ratio Measured capacitance over the design capacitance (absent before a health check).
  # TYPE ruk_supercap_capacitance_ratio gauge
  ruk_supercap_capacitance_ratio{node="/dev/tvruk0",serial="RK2411000123"} 0.95
  # HELP ruk_supercap_health_check_running 1 while a supercap health check runs.
  # TYPE ruk_supercap_health_check_running gauge
  ruk_supercap_health_check_running{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_supercap_next_health_check_timestamp_seconds Unix time of the next supercap health check (absent when none is scheduled).
  # TYPE ruk_supercap_next_health_check_timestamp_seconds gauge
  ruk_supercap_next_health_check_timestamp_seconds{node="/dev/tvruk0",serial="RK2411000123"} (time)
  # HELP ruk_status_flags The card's raw status flag word.
  # TYPE ruk_status_flags gauge
  ruk_status_flags{node="/dev/tvruk0",serial="RK2411000123"} 4366
  # HELP ruk_data_valid 1 when the DRAM data is valid.
  # TYPE ruk_data_valid gauge
  ruk_data_valid{node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_reset_pending 1 when firmware written to the card waits for the firmware reset that starts it (absent while another program keeps the card).
  # TYPE ruk_reset_pending gauge
  ruk_reset_pending{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_write_ready 1 when the card accepts writes.
  # TYPE ruk_write_ready gauge
  ruk_write_ready{node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_dram_size_bytes DRAM size.
  # TYPE ruk_dram_size_bytes gauge
  ruk_dram_size_bytes{node="/dev/tvruk0",serial="RK2411000123"} 8589934592
  # HELP ruk_dram_usable_size_bytes DRAM available for data.
  # TYPE ruk_dram_usable_size_bytes gauge
  ruk_dram_usable_size_bytes{node="/dev/tvruk0",serial="RK2411000123"} 8522825728
  # HELP ruk_ssd_average_erases SSD average erase count.
  # TYPE ruk_ssd_average_erases gauge
  ruk_ssd_average_erases{node="/dev/tvruk0",serial="RK2411000123"} 117
  # HELP ruk_ssd_defective_blocks SSD defective blocks (8 MiB each).
  # TYPE ruk_ssd_defective_blocks gauge
  ruk_ssd_defective_blocks{node="/dev/tvruk0",serial="RK2411000123"} 2
  # HELP ruk_events_unread Events in the card's log not yet read.
  # TYPE ruk_events_unread gauge
  ruk_events_unread{node="/dev/tvruk0",serial="RK2411000123"} 2
  # HELP ruk_temperature_celsius Board temperature now.
  # TYPE ruk_temperature_celsius gauge
  ruk_temperature_celsius{node="/dev/tvruk0",serial="RK2411000123"} 41
  # HELP ruk_temperature_average_celsius Average board temperature.
  # TYPE ruk_temperature_average_celsius gauge
  ruk_temperature_average_celsius{node="/dev/tvruk0",serial="RK2411000123"} 40
  # HELP ruk_temperature_max_celsius Highest board temperature.
  # TYPE ruk_temperature_max_celsius gauge
  ruk_temperature_max_celsius{node="/dev/tvruk0",serial="RK2411000123"} 52
  # HELP ruk_temperature_min_celsius Lowest board temperature.
  # TYPE ruk_temperature_min_celsius gauge
  ruk_temperature_min_celsius{node="/dev/tvruk0",serial="RK2411000123"} 31
  # HELP ruk_temperature_alert_threshold_celsius Board temperature at which the card raises an alert.
  # TYPE ruk_temperature_alert_threshold_celsius gauge
  ruk_temperature_alert_threshold_celsius{node="/dev/tvruk0",serial="RK2411000123"} 75
  # HELP ruk_backup_completed 1 when the last backup completed.
  # TYPE ruk_backup_completed gauge
  ruk_backup_completed{node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_backup_io_errors IO errors of the last backup.
  # TYPE ruk_backup_io_errors gauge
  ruk_backup_io_errors{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_backup_duration_seconds Duration of the last backup.
  # TYPE ruk_backup_duration_seconds gauge
  ruk_backup_duration_seconds{node="/dev/tvruk0",serial="RK2411000123"} 12
  # HELP ruk_backup_flush_duration_seconds SSD flush time of the last backup.
  # TYPE ruk_backup_flush_duration_seconds gauge
  ruk_backup_flush_duration_seconds{node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_backup_supercap_duration_seconds Time the supercap kept the card alive in the last backup.
  # TYPE ruk_backup_supercap_duration_seconds gauge
  ruk_backup_supercap_duration_seconds{node="/dev/tvruk0",serial="RK2411000123"} 35
  # HELP ruk_backup_supercap_start_voltage_volts Supercap voltage at the start of the last backup.
  # TYPE ruk_backup_supercap_start_voltage_volts gauge
  ruk_backup_supercap_start_voltage_volts{node="/dev/tvruk0",serial="RK2411000123"} 4.9
  # HELP ruk_backup_supercap_end_voltage_volts Supercap voltage at the end of the last backup.
  # TYPE ruk_backup_supercap_end_voltage_volts gauge
  ruk_backup_supercap_end_voltage_volts{node="/dev/tvruk0",serial="RK2411000123"} 3.1
  # HELP ruk_backup_dram_single_bit_errors DRAM single-bit errors in the last backup.
  # TYPE ruk_backup_dram_single_bit_errors gauge
  ruk_backup_dram_single_bit_errors{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_backup_dram_multi_bit_errors DRAM multi-bit errors in the last backup.
  # TYPE ruk_backup_dram_multi_bit_errors gauge
  ruk_backup_dram_multi_bit_errors{node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_supercap_state 1 for the supercap's present state.
  # TYPE ruk_supercap_state gauge
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="unknown"} 0
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="degraded"} 0
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="discharging"} 0
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="charged"} 1
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="charging"} 0
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="not_connected"} 0
  # HELP ruk_supercap_state_code The supercap state's raw code.
  # TYPE ruk_supercap_state_code gauge
  ruk_supercap_state_code{node="/dev/tvruk0",serial="RK2411000123"} 2
  # HELP ruk_supercap_health 1 for the supercap health found by the last health check (absent before one).
  # TYPE ruk_supercap_health gauge
  ruk_supercap_health{health="unknown",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_supercap_health{health="low",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_supercap_health{health="degraded",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_supercap_health{health="fair",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_supercap_health{health="good",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_supercap_health{health="very_good",node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_supercap_health_code The supercap health's raw code (absent before a health check).
  # TYPE ruk_supercap_health_code gauge
  ruk_supercap_health_code{node="/dev/tvruk0",serial="RK2411000123"} 1
  # HELP ruk_dram_memory_test 1 for the result of the DRAM test at start.
  # TYPE ruk_dram_memory_test gauge
  ruk_dram_memory_test{node="/dev/tvruk0",result="unknown",serial="RK2411000123"} 0
  ruk_dram_memory_test{node="/dev/tvruk0",result="failed",serial="RK2411000123"} 0
  ruk_dram_memory_test{node="/dev/tvruk0",result="passed",serial="RK2411000123"} 1
  ruk_dram_memory_test{node="/dev/tvruk0",result="skipped",serial="RK2411000123"} 0
  # HELP ruk_ssd_state 1 for the SSD's present state.
  # TYPE ruk_ssd_state gauge
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="unknown"} 0
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="eol_reached"} 0
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="need_to_erase"} 0
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="io_fails"} 0
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="non_responsive"} 0
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="connected"} 1
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="erase_in_progress"} 0
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="not_connected"} 0
  # HELP ruk_ssd_state_code The SSD state's raw code.
  # TYPE ruk_ssd_state_code gauge
  ruk_ssd_state_code{node="/dev/tvruk0",serial="RK2411000123"} 2
  # HELP ruk_status_flag 1 when the status flag is set.
  # TYPE ruk_status_flag gauge
  ruk_status_flag{flag="health_check_running",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_status_flag{flag="data_dirty",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_status_flag{flag="supercap_charging",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_status_flag{flag="online_health_check_ok",node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_status_flag{flag="supercap_discharge",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_status_flag{flag="supercap_connected",node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_status_flag{flag="host_dma_initialized",node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_status_flag{flag="ssd_connected",node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_status_flag{flag="write_ready",node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_status_flag{flag="data_invalid",node="/dev/tvruk0",serial="RK2411000123"} 0
  # HELP ruk_exporter_build_info The exporter's version, value 1.
  # TYPE ruk_exporter_build_info gauge
  ruk_exporter_build_info{version="(version)"} 1
  # HELP ruk_exporter_scrape_duration_seconds Time the exporter took to read the cards.
  # TYPE ruk_exporter_scrape_duration_seconds gauge
  ruk_exporter_scrape_duration_seconds (time)
  # HELP ruk_exporter_cards Cards found.
  # TYPE ruk_exporter_cards gauge
  ruk_exporter_cards 1
  # HELP ruk_exporter_cards_failing Cards that could not be read (ruk_card_up 0).
  # TYPE ruk_exporter_cards_failing gauge
  ruk_exporter_cards_failing 0

The output passes promtool's checks: it prints nothing for a well-formed
exposition that follows the naming conventions.

  $ promtool check metrics < healthy.prom

Cards in other states, set in their records: the values still agree with the
report, the states show under their names and promtool has nothing more to
say. Codes outside the firmware's
tables show as unknown, with the raw code beside them. Before a first health
check there is no capacitance or health, and no next check when none is
scheduled; a calendar stamp is a Unix time as it stands.

  $ while read -r card pattern fields; do
  >   ruksim create "$card" > /dev/null
  >   ruksim set "$card" $fields
  >   echo "== $card"
  >   agrees "$card" || echo "status $?"
  >   grep -E "$pattern" "$card.prom" | grep -v '^#'
  >   promtool check metrics < "$card.prom" 2>&1
  > done <<'EOF'
  > degraded ^ruk_supercap_(state|health)\{.*\}.1$|^ruk_supercap_capacitance status.r_scap_stat=4 info.r_sc_cap=19 info.r_sc_life=5
  > invalid ^ruk_(data_valid|write_ready|status_flags)\{|flag="(data_invalid|write_ready)" info.r_flags=0x110D status.write_ready=0
  > checking health_check_(running|progress) info.r_flags=0x130E info.r_sc_calib_progress=40
  > ssd-failing ^ruk_ssd_(state\{.*\}.1$|state_code|program|erase) status.r_ssd_stat=4 info.r_ssd_prg_err_cnt=7 info.r_ssd_erase_err_cnt=3
  > outside ="unknown".*\}.1$|_code\{ status.r_scap_stat=9 status.r_ssd_stat=200 status.r_post_res=7 info.r_sc_life=0
  > unchecked ^ruk_supercap_(capacitance|design|health|next) info.r_sc_cap=0 info.r_sc_next_hchk=0
  > calendar ^ruk_supercap_next info.r_sc_next_hchk=1767225600
  > EOF
  == degraded
  59 values agree with the report
  ruk_supercap_capacitance_farads{node="/dev/tvruk0",serial="RK2411000123"} 19
  ruk_supercap_capacitance_ratio{node="/dev/tvruk0",serial="RK2411000123"} 0.475
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="degraded"} 1
  ruk_supercap_health{health="degraded",node="/dev/tvruk0",serial="RK2411000123"} 1
  == invalid
  59 values agree with the report
  ruk_status_flags{node="/dev/tvruk0",serial="RK2411000123"} 4365
  ruk_data_valid{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_write_ready{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_status_flag{flag="write_ready",node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_status_flag{flag="data_invalid",node="/dev/tvruk0",serial="RK2411000123"} 1
  == checking
  59 values agree with the report
  ruk_supercap_health_check_running{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_supercap_health_check_progress_ratio{node="/dev/tvruk0",serial="RK2411000123"} 0.4
  ruk_status_flag{flag="health_check_running",node="/dev/tvruk0",serial="RK2411000123"} 1
  == ssd-failing
  59 values agree with the report
  ruk_ssd_program_errors_total{node="/dev/tvruk0",serial="RK2411000123"} 7
  ruk_ssd_erase_errors_total{node="/dev/tvruk0",serial="RK2411000123"} 3
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="io_fails"} 1
  ruk_ssd_state_code{node="/dev/tvruk0",serial="RK2411000123"} 4
  == outside
  59 values agree with the report
  ruk_supercap_state{node="/dev/tvruk0",serial="RK2411000123",state="unknown"} 1
  ruk_supercap_state_code{node="/dev/tvruk0",serial="RK2411000123"} 9
  ruk_supercap_health{health="unknown",node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_supercap_health_code{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_dram_memory_test{node="/dev/tvruk0",result="unknown",serial="RK2411000123"} 1
  ruk_ssd_state{node="/dev/tvruk0",serial="RK2411000123",state="unknown"} 1
  ruk_ssd_state_code{node="/dev/tvruk0",serial="RK2411000123"} 200
  == unchecked
  60 values agree with the report
  ruk_supercap_design_capacitance_farads{node="/dev/tvruk0",serial="RK2411000123"} 40
  ruk_supercap_health_check_running{node="/dev/tvruk0",serial="RK2411000123"} 0
  == calendar
  59 values agree with the report
  ruk_supercap_next_health_check_timestamp_seconds{node="/dev/tvruk0",serial="RK2411000123"} 1767225600

Card texts go into labels escaped by the text format and into the JSON form
as JSON strings; a byte that is not UTF-8 becomes U+FFFD in both.

  $ ruksim create texts > /dev/null
  $ ruksim set texts 'info.r_fw_ver=RUK "2.4"\x5c\x0a\xff' 'info.r_ssd_fw_ver=\xe2\x82\xac1'
  $ on texts ruk_exporter --device "$card_node" --once > texts.prom
  $ grep '^ruk_card_info' texts.prom
  ruk_card_info{ddr_config="7",driver="1.2.3",eeprom="3",firmware="RUK \\"2.4\\"\\\\\\n\xef\xbf\xbd",node="/dev/tvruk0",serial="RK2411000123",ssd_firmware="\xe2\x82\xac1"} 1 (esc)
  $ promtool check metrics < texts.prom 2>&1
  $ on texts ruk_exporter --device "$card_node" --once --format json | python3 -c '
  > import json, sys
  > v = json.load(sys.stdin)["cards"][0]["values"]
  > print(ascii(v["firmware"]), ascii(v["ssdFirmware"]))'
  'RUK "2.4"\\\n\ufffd' '\u20ac1'

Two cards, the second's node missing: the first is exported whole, the
second only as not up, with its reason; the status is 1.

  $ ruksim run --card /dev/tvruk0=$PWD/healthy -- \
  >   ruk_exporter --device /dev/tvruk0 --device /dev/tvruk1 --once > two.prom
  [1]
  $ grep -E '^ruk_(card_|exporter_cards)' two.prom
  ruk_card_up{node="/dev/tvruk1",serial=""} 0
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 1
  ruk_card_read_error{node="/dev/tvruk1",reason="open: No such file or directory",serial=""} 1
  ruk_card_busy{node="/dev/tvruk1",serial=""} 0
  ruk_card_busy{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_card_info{ddr_config="7",driver="1.2.3",eeprom="3",firmware="RUK-FW 2.4.1",node="/dev/tvruk0",serial="RK2411000123",ssd_firmware="SF3.1.0 "} 1
  ruk_exporter_cards 2
  ruk_exporter_cards_failing 1
  $ grep -v '^#' two.prom | grep -c 'node="/dev/tvruk0"'
  81
  $ grep -v '^#' healthy.prom | grep -c 'node="/dev/tvruk0"'
  81
  $ promtool check metrics < two.prom

Cards made with serial numbers of their own: every series of a card carries
its serial number.

  $ ruksim create own0 --serial RK2501000001
  $ ruksim create own1 --serial 'RK-2501 B/2'
  $ ruksim run --card /dev/tvruk0=$PWD/own0 --card /dev/tvruk1=$PWD/own1 -- \
  >   ruk_exporter --once > own.prom
  $ grep -v '^#' own.prom | sed -n 's/.*node="\([^"]*\)".*serial="\([^"]*\)".*/\1 \2/p' | sort | uniq
  /dev/tvruk0 RK2501000001
  /dev/tvruk1 RK-2501 B/2
  $ grep -v '^#' own.prom | grep node= | grep -vc serial=
  0
  [1]

A node given twice is one card, read once: its series, counters included,
are those of a single reading.

  $ on healthy ruk_exporter --device "$card_node" --device "$card_node" --once > twice.prom
  $ diff <(steady healthy.prom) <(steady twice.prom) && echo "as if given once"
  as if given once

Any request failing makes the card not up, with the request and the system's
words: a partial reading would pass zeros for values. The device information
is asked first, so the card keeps its serial label unless that request
itself fails. A flash window that cannot be used (its selection or its
mapping failing) is a read error as well, not a card without its board
revision and record versions (the library's own messages about it go to
standard error).

  $ for req in DRV_VERSION GET_INFO GET_STATUS GET_BACKUP_STATS SET_FLASH_WINDOW MMAP_FLASH; do
  >   ruksim create "fail-$req" > /dev/null
  >   ruksim fail "fail-$req" "$req" EIO
  >   on "fail-$req" ruk_exporter --device "$card_node" --once > fail.prom 2> fail.err
  >   echo "$req: status $?"
  >   grep -E '^ruk_(card_(up|read_error)|exporter_cards_failing|card_info)' fail.prom
  > done
  DRV_VERSION: status 1
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_card_read_error{node="/dev/tvruk0",reason="DRV_VERSION: Input/output error",serial="RK2411000123"} 1
  ruk_exporter_cards_failing 1
  GET_INFO: status 1
  ruk_card_up{node="/dev/tvruk0",serial=""} 0
  ruk_card_read_error{node="/dev/tvruk0",reason="GET_INFO: Input/output error",serial=""} 1
  ruk_exporter_cards_failing 1
  GET_STATUS: status 1
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_card_read_error{node="/dev/tvruk0",reason="GET_STATUS: Input/output error",serial="RK2411000123"} 1
  ruk_exporter_cards_failing 1
  GET_BACKUP_STATS: status 1
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_card_read_error{node="/dev/tvruk0",reason="GET_BACKUP_STATS: Input/output error",serial="RK2411000123"} 1
  ruk_exporter_cards_failing 1
  SET_FLASH_WINDOW: status 1
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_card_read_error{node="/dev/tvruk0",reason="flash window: Input/output error",serial="RK2411000123"} 1
  ruk_exporter_cards_failing 1
  MMAP_FLASH: status 1
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_card_read_error{node="/dev/tvruk0",reason="flash window: Input/output error",serial="RK2411000123"} 1
  ruk_exporter_cards_failing 1

The record's copies failing to read once the board data was read is a read
error too; a blank card, whose board data names no revision and whose
record has no valid copy, is up with both left out.

  $ ruksim create fail-record > /dev/null
  $ ruksim fail fail-record SET_FLASH_WINDOW EIO --after 2
  $ on fail-record ruk_exporter --device "$card_node" --once 2> /dev/null | grep -E '^ruk_card_(up|read_error)'
  ruk_card_up{node="/dev/tvruk0",serial="RK2411000123"} 0
  ruk_card_read_error{node="/dev/tvruk0",reason="flash window: Input/output error",serial="RK2411000123"} 1
  $ ruksim create --blank blank > /dev/null
  $ on blank ruk_exporter --device "$card_node" --once 2> /dev/null | grep -cE '^ruk_(card_read_error|board_info|package_info)\{'
  0
  [1]
  $ on blank ruk_exporter --device "$card_node" --once 2> /dev/null | grep '^ruk_card_up'
  ruk_card_up{node="/dev/tvruk0",serial=""} 1

Silent firmware, and a card whose folder went away under its node:

  $ ruksim create silent > /dev/null
  $ ruksim set silent fw.silent=1
  $ on silent ruk_exporter --device "$card_node" --once | grep '^ruk_card_read_error'
  ruk_card_read_error{node="/dev/tvruk0",reason="GET_INFO: Timer expired",serial=""} 1
  $ ruksim run --card "$card_node=$PWD/gone" -- ruk_exporter --device "$card_node" --once |
  >   grep '^ruk_card_read_error'
  ruk_card_read_error{node="/dev/tvruk0",reason="open: No such device or address",serial=""} 1

Wrong usage is refused before any card is read, with status 2.

  $ for args in "" "--once --listen 9871" "--textfile" "--format json" \
  >     "--once --format xml" "--listen 65536" "--listen host:" "--device" "--once=1" "--bogus" \
  >     "--once --card-timeout 61" "--once --card-timeout .5" "--once --card-timeout 1e3" \
  >     "--once --card-timeout" "--plan new.pkg --card-timeout 1"; do
  >   echo "== $args"
  >   ruk_exporter $args
  >   echo "status $?"
  > done
  == 
  ruk_exporter: give one of --once, --textfile and --listen
  Try 'ruk_exporter --help'.
  status 2
  == --once --listen 9871
  ruk_exporter: give one of --once, --textfile and --listen
  Try 'ruk_exporter --help'.
  status 2
  == --textfile
  ruk_exporter: option '--textfile' needs a folder
  Try 'ruk_exporter --help'.
  status 2
  == --format json
  ruk_exporter: give one of --once, --textfile and --listen
  Try 'ruk_exporter --help'.
  status 2
  == --once --format xml
  ruk_exporter: unknown format 'xml' (prometheus or json)
  Try 'ruk_exporter --help'.
  status 2
  == --listen 65536
  ruk_exporter: '65536' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
  == --listen host:
  ruk_exporter: 'host:' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
  == --device
  ruk_exporter: option '--device' needs a node
  Try 'ruk_exporter --help'.
  status 2
  == --once=1
  ruk_exporter: option '--once' takes no value
  Try 'ruk_exporter --help'.
  status 2
  == --bogus
  ruk_exporter: unknown argument '--bogus'
  Try 'ruk_exporter --help'.
  status 2
  == --once --card-timeout 61
  ruk_exporter: '61' is not a time from 0 to 60 seconds
  Try 'ruk_exporter --help'.
  status 2
  == --once --card-timeout .5
  ruk_exporter: '.5' is not a time from 0 to 60 seconds
  Try 'ruk_exporter --help'.
  status 2
  == --once --card-timeout 1e3
  ruk_exporter: '1e3' is not a time from 0 to 60 seconds
  Try 'ruk_exporter --help'.
  status 2
  == --once --card-timeout
  ruk_exporter: option '--card-timeout' needs SECONDS
  Try 'ruk_exporter --help'.
  status 2
  == --plan new.pkg --card-timeout 1
  ruk_exporter: --card-timeout goes with --once, --textfile and --listen
  Try 'ruk_exporter --help'.
  status 2
  $ [ "$(ruk_exporter --version)" = "ruk_exporter $(rukctl --version | cut -d' ' -f2)" ] && echo same version
  same version
  $ samples ruk_exporter_build_info healthy.prom |
  >   grep -qxF "ruk_exporter_build_info{version=\"$(rukctl --version | cut -d' ' -f2)\"} 1" &&
  >   echo build info with the same version
  build info with the same version
  $ ruk_exporter --help | grep -E '9871|^Usage'
  Usage: ruk_exporter [--device NODE]... --once [--format prometheus|json]
                       127.0.0.1; 9871 is the suggested port

Output that cannot be written fails with the system's words.

  $ on healthy ruk_exporter --device "$card_node" --once > /dev/full
  ruk_exporter: write: No space left on device
  [1]
