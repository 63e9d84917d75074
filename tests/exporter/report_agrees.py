"""Checks ruk_exporter's metrics of one card against `rukctl DEV info v`.

    report_agrees.py REPORT METRICS UPTIME FROM TO

REPORT is the device report, METRICS the exporter's text output for the
same card, UPTIME the card's info.r_uptime record, FROM and TO the Unix
times before and after the exporter ran (a next health check the report
shows relative to the card's start is placed between them). Every value
the report shows is looked up in the metrics; a value it leaves out must
be left out of the metrics too. Prints the disagreements, then how many
values agree; exits 1 on any disagreement.
"""
import calendar
import json
import re
import sys
import time

SAMPLE = re.compile(r'^([a-z_]+)(?:\{(.*)\})? (\S+)$')
LABEL = re.compile(r'([a-z_]+)="((?:[^"\\]|\\.)*)"')

# Report texts of coded states, as the exporter names them.
SCAP_STATES = {"Not connected": "not_connected", "Charging": "charging",
               "Charging complete": "charged", "Discharging": "discharging",
               "Degraded": "degraded", "Unknown": "unknown"}
HEALTH = {"Very Good": "very_good", "Good": "good", "Fair": "fair", "Low": "low",
          "Degraded": "degraded", "(Invalid Health Indicator)": "unknown"}
MEMTEST = {"Skipped": "skipped", "Passed": "passed", "Failed": "failed", "Unknown": "unknown"}
SSD_STATES = {"Not connected": "not_connected", "Erase in progress": "erase_in_progress",
              "Connected": "connected", "Not responding": "non_responsive",
              "IO Failing": "io_fails", "Erase pending": "need_to_erase",
              "End Of Life Reached": "eol_reached", "Unknown": "unknown"}
# Report status pairs: key, flag label, text when set.
FLAGS = [("writeReady", "write_ready", "Yes"), ("ssdConnected", "ssd_connected", "Yes"),
         ("supercapConnected", "supercap_connected", "Yes"),
         ("supercapCharging", "supercap_charging", "Yes"),
         ("supercapDischarge", "supercap_discharge", "On"),
         ("onlineHealthCheck", "online_health_check_ok", "Yes"),
         ("hostDma", "host_dma_initialized", "Initialized"),
         ("dataState", "data_dirty", "Dirty")]

# Year, month, day, hour, minute, second fields of a relative time stamp.
STAMP_UNITS = [365 * 86400, 30 * 86400, 86400, 3600, 60, 1]


def unescape(value):
    """A label value as it was before the text format escaped it."""
    return re.sub(r'\\(.)', lambda m: "\n" if m.group(1) == "n" else m.group(1), value)


def parse_metrics(text):
    """Samples by name and labels but node and serial, and the serials seen."""
    series = {}
    serials = set()
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        m = SAMPLE.match(line)
        if not m:
            sys.exit(f"not a sample: {line}")
        labels = {k: unescape(v) for k, v in LABEL.findall(m.group(2) or "")}
        labels.pop("node", None)
        if "serial" in labels:
            serials.add(labels.pop("serial"))
        series[(m.group(1), tuple(sorted(labels.items())))] = float(m.group(3))
    return series, serials


def number(text):
    """The leading number of a report text ("4900 mV", "2 (8MB each)")."""
    return float(re.match(r'-?[0-9.]+', text).group(0))


def stamp_seconds(text, uptime, start, end):
    """The report's time stamp as a Unix time range."""
    date, clock = text.split(" ")
    fields = date.split("-") + clock.split(":")
    if len(fields[0]) == 4 and "_" not in fields[0]:
        t = calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M:%S"))
        return t, t
    secs = sum(0 if "_" in f else int(f) * u for f, u in zip(fields, STAMP_UNITS))
    return start + secs - uptime, end + secs - uptime


class Check:
    def __init__(self, series):
        self.series = series
        self.agree = 0
        self.bad = []

    def get(self, name, **labels):
        return self.series.get((name, tuple(sorted(labels.items()))))

    def equal(self, what, got, want):
        if got is not None and want is not None and abs(got - want) < 1e-9:
            self.agree += 1
        else:
            self.bad.append(f"{what}: exported {got}, report {want}")

    def absent(self, name):
        if any(k[0] == name for k in self.series):
            self.bad.append(f"{name}: exported, the report shows none")
        else:
            self.agree += 1

    def state(self, name, label, names, text):
        want = names.get(text, "unknown")
        on = [dict(k[1])[label] for k, v in self.series.items() if k[0] == name and v == 1]
        self.equal(f"{name} {want}", 1.0 if on == [want] else 0.0, 1.0)


def main():
    # Card texts are bytes; the exporter shows a byte outside UTF-8 as U+FFFD.
    report = json.load(open(sys.argv[1], encoding="utf-8", errors="replace"))
    series, serials = parse_metrics(open(sys.argv[2]).read())
    c = Check(series)
    uptime, start, end = (int(a) for a in sys.argv[3:6])
    c.equal("serial", 1.0 if serials == {report["serialNumbers"]["device"]} else 0.0, 1.0)
    c.equal("uptime", c.get("ruk_firmware_uptime_seconds"), uptime)
    info = [k for k in c.series if k[0] == "ruk_card_info"]
    labels = dict(info[0][1]) if len(info) == 1 else {}
    v = report["versions"]
    for key, label in [("driver", "driver"), ("firmware", "firmware"),
                       ("ssdFirmware", "ssd_firmware"), ("eepromRevision", "eeprom"),
                       ("ddrConfigurationRevision", "ddr_config")]:
        c.equal(f"version {label}", 1.0 if labels.get(label) == v[key] else 0.0, 1.0)
    c.equal("board revision", c.get("ruk_board_info", revision=v["boardRevision"]), 1.0)

    st = report["status"]
    c.equal("flags", c.get("ruk_status_flags"), int(st["flags"], 16))
    c.equal("data valid", c.get("ruk_data_valid"), 1.0 if st["dataValid"] == "Yes" else 0.0)
    c.equal("write ready", c.get("ruk_write_ready"), 1.0 if st["writeReady"] == "Yes" else 0.0)
    c.equal("flag data_invalid", c.get("ruk_status_flag", flag="data_invalid"),
            0.0 if st["dataValid"] == "Yes" else 1.0)
    for key, flag, on in FLAGS:
        c.equal(f"flag {flag}", c.get("ruk_status_flag", flag=flag), 1.0 if st[key] == on else 0.0)

    sc = report["supercap"]
    c.state("ruk_supercap_state", "state", SCAP_STATES, sc["status"])
    c.equal("voltage", c.get("ruk_supercap_voltage_volts"), number(sc["currentCharge"]) / 1000)
    c.equal("expected voltage", c.get("ruk_supercap_expected_voltage_volts"),
            number(sc["expectedCharge"]) / 1000)
    c.equal("charge", c.get("ruk_supercap_charge_ratio"), number(sc["chargePercent"]) / 100)
    if sc["capacitance"].endswith(" F"):
        c.equal("capacitance", c.get("ruk_supercap_capacitance_farads"), number(sc["capacitance"]))
        c.equal("capacitance percent", c.get("ruk_supercap_capacitance_ratio"),
                number(sc["capacitancePercent"]) / 100)
        c.state("ruk_supercap_health", "health", HEALTH, sc["health"])
    else:
        for name in ("ruk_supercap_capacitance_farads", "ruk_supercap_capacitance_ratio",
                     "ruk_supercap_health", "ruk_supercap_health_code"):
            c.absent(name)
    c.equal("design capacitance", c.get("ruk_supercap_design_capacitance_farads"),
            number(sc["designCap"]))
    running = re.match(r'In Progress \(([0-9]+) % complete\)', sc.get("healthCheck", ""))
    c.equal("check running", c.get("ruk_supercap_health_check_running"), 1.0 if running else 0.0)
    if running:
        c.equal("check progress", c.get("ruk_supercap_health_check_progress_ratio"),
                int(running.group(1)) / 100)
    else:
        c.absent("ruk_supercap_health_check_progress_ratio")
    if "nextHealthCheck" in sc:
        lo, hi = stamp_seconds(sc["nextHealthCheck"], uptime, start, end)
        got = c.get("ruk_supercap_next_health_check_timestamp_seconds")
        if got is not None and lo <= got <= hi:
            c.agree += 1
        else:
            c.bad.append(f"next check: exported {got}, report {lo} to {hi}")
    else:
        c.absent("ruk_supercap_next_health_check_timestamp_seconds")
    c.equal("max voltage", c.get("ruk_supercap_max_voltage_volts"), number(sc["maximumVoltage"]) / 1000)
    c.equal("min voltage", c.get("ruk_supercap_min_voltage_volts"), number(sc["minimumVoltage"]) / 1000)
    c.equal("trim voltage", c.get("ruk_supercap_trim_voltage_volts"), number(sc["trimVoltage"]) / 1000)

    d = report["dram"]
    c.equal("dram size", c.get("ruk_dram_size_bytes"), number(d["size"]) * 1024)
    c.equal("dram usable", c.get("ruk_dram_usable_size_bytes"), number(d["usableSize"]) * 1024)
    c.state("ruk_dram_memory_test", "result", MEMTEST, d["memoryTest"])
    c.equal("sbe", c.get("ruk_dram_single_bit_errors_total"), number(d["singleBitErrors"]))
    c.equal("dbe", c.get("ruk_dram_multi_bit_errors_total"), number(d["multiBitErrors"]))

    s = report["ssd"]
    c.state("ruk_ssd_state", "state", SSD_STATES, s["status"])
    c.equal("erase count", c.get("ruk_ssd_average_erases"), number(s["averageEraseCount"]))
    c.equal("program errors", c.get("ruk_ssd_program_errors_total"), number(s["programErrorCount"]))
    c.equal("erase errors", c.get("ruk_ssd_erase_errors_total"), number(s["eraseErrorCount"]))
    c.equal("defective blocks", c.get("ruk_ssd_defective_blocks"), number(s["defectiveBlocks"]))

    c.equal("events unread", c.get("ruk_events_unread"), number(report["events"]["unread"]))
    t = report["temperature"]
    for key, name in [("current", ""), ("average", "_average"), ("maximum", "_max"),
                      ("minimum", "_min"), ("alertTemperature", "_alert_threshold")]:
        c.equal(f"temperature {key}", c.get(f"ruk_temperature{name}_celsius"), number(t[key]))

    b = report["backupLog"]
    c.equal("backup completed", c.get("ruk_backup_completed"),
            1.0 if b["backupStatus"] == "Completed" else 0.0)
    for key, name, scale in [("ioErrorCount", "io_errors", 1), ("backupEnd", "duration_seconds", 1),
                             ("ssdFlushTime", "flush_duration_seconds", 1),
                             ("supercapDuration", "supercap_duration_seconds", 1),
                             ("supercapStartVoltage", "supercap_start_voltage_volts", 1000),
                             ("supercapEndVoltage", "supercap_end_voltage_volts", 1000),
                             ("dramSingleBitErrors", "dram_single_bit_errors", 1),
                             ("dramMultiBitErrors", "dram_multi_bit_errors", 1)]:
        c.equal(f"backup {key}", c.get(f"ruk_backup_{name}"), number(b[key]) / scale)

    for line in c.bad:
        print(line)
    print(f"{c.agree} values agree with the report")
    sys.exit(1 if c.bad else 0)


main()
