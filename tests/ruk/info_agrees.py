"""Checks that `ruk status --json` shows a card as `rukctl NODE info verbose` does.

    info_agrees.py INFO STATUS

INFO is rukctl's report (one JSON object of texts with their units), STATUS
ruk's document for the same card. Each value of the report is found in
ruk's entry, its unit converted (mV to volts, KB to bytes, percent to a
ratio, a state's words to its name, a card time stamp to the host times
ruk placed it at); each is named either in AGREE or in NOT_IN_RUK, so a
value the report gains is noticed. Prints the disagreements, then how many
values agree; exits 1 on any disagreement.
"""
import json
import re
import sys
from datetime import datetime, timezone


def number(text):
    """The number a text starts with: "4900 mV" 4900, "95.00" 95.0, "2 (8MB each)" 2."""
    n = re.match(r'-?\d+(\.\d+)?', text).group(0)
    return float(n) if "." in n else int(n)


def yes(text):
    return {"Yes": True, "No": False}[text]


def words(names):
    """A state's words as the report shows them, in the order of its codes, to ruk's names."""
    return lambda text: names.get(text, "unknown")


SUPERCAP_STATES = {"Not connected": "not_connected", "Charging": "charging",
                   "Charging complete": "charged", "Discharging": "discharging",
                   "Degraded": "degraded"}
SSD_STATES = {"Not connected": "not_connected", "Erase in progress": "erase_in_progress",
              "Connected": "connected", "Not responding": "non_responsive",
              "IO Failing": "io_fails", "Erase pending": "need_to_erase",
              "End Of Life Reached": "eol_reached"}
MEMORY_TESTS = {"Skipped": "skipped", "Passed": "passed", "Failed": "failed"}
HEALTHS = {"Very Good": "very_good", "Good": "good", "Fair": "fair", "Low": "low",
           "Degraded": "degraded"}


def seconds_of_uptime(text):
    """ "1 day 02:03:04", "5 mins 3 secs", "0" in seconds."""
    total = 0
    for n, unit in re.findall(r'(\d+) (day|min|sec)s?', text):
        total += int(n) * {"day": 86400, "min": 60, "sec": 1}[unit]
    clock = re.search(r'(\d+):(\d+):(\d+)', text)
    if clock:
        h, m, s = map(int, clock.groups())
        total += h * 3600 + m * 60 + s
    return total


def stamp(text, card):
    """A card time stamp as the host time ruk gives: a calendar time, or
    "____-__-15 00:00:00" (years of 365 days, months of 30) after the card's start."""
    fields = re.fullmatch(r'([0-9_]{4})-([0-9_]{2})-([0-9_]{2}) (\d\d):(\d\d):(\d\d)', text)
    y, mo, d, h, mi, s = (0 if f.startswith("_") else int(f) for f in fields.groups())
    if y >= 1970:
        return int(datetime(y, mo, d, h, mi, s, tzinfo=timezone.utc).timestamp())
    offset = (((y * 365 + mo * 30 + d) * 24 + h) * 60 + mi) * 60 + s
    return card["times"]["started"]["unixSeconds"] + offset


# Report key: (what ruk shows, the report's text made into it).
AGREE = {
    "serialNumbers.device": (lambda c: c["serial"], str),
    "versions.driver": (lambda c: c["values"]["driver"], str),
    "versions.firmware": (lambda c: c["values"]["firmware"], str),
    "versions.ssdFirmware": (lambda c: c["values"]["ssdFirmware"], str),
    "versions.eepromRevision": (lambda c: c["values"]["eeprom"], str),
    "versions.ddrConfigurationRevision": (lambda c: c["values"]["ddrConfig"], str),
    "versions.boardRevision": (lambda c: c["values"]["boardRevision"], str),
    "firmwareUptime.time": (lambda c: c["values"]["firmwareUptimeSeconds"], seconds_of_uptime),
    "status.flags": (lambda c: c["values"]["statusFlagWord"], lambda t: int(t, 16)),
    "status.dataValid": (lambda c: c["values"]["dataValid"], lambda t: t == "Yes"),
    "status.dataState": (lambda c: c["values"]["statusFlags"]["dataDirty"],
                         lambda t: {"Dirty": True, "Clean": False}[t]),
    "status.writeReady": (lambda c: c["values"]["writeReady"], yes),
    "status.ssdConnected": (lambda c: c["values"]["statusFlags"]["ssdConnected"], yes),
    "status.supercapConnected": (lambda c: c["values"]["statusFlags"]["supercapConnected"], yes),
    "status.supercapCharging": (lambda c: c["values"]["statusFlags"]["supercapCharging"], yes),
    "status.supercapDischarge": (lambda c: c["values"]["statusFlags"]["supercapDischarge"],
                                 lambda t: {"On": True, "Off": False}[t]),
    "status.onlineHealthCheck": (lambda c: c["values"]["statusFlags"]["onlineHealthCheckOk"], yes),
    "status.hostDma": (lambda c: c["values"]["statusFlags"]["hostDmaInitialized"],
                       lambda t: {"Initialized": True, "Not Initialized": False}[t]),
    "supercap.status": (lambda c: c["values"]["supercapState"], words(SUPERCAP_STATES)),
    "supercap.currentCharge": (lambda c: c["values"]["supercapVoltageVolts"],
                               lambda t: number(t) / 1000),
    "supercap.expectedCharge": (lambda c: c["values"]["supercapExpectedVoltageVolts"],
                                lambda t: number(t) / 1000),
    "supercap.chargePercent": (lambda c: c["values"]["supercapChargeRatio"],
                               lambda t: number(t) / 100),
    "supercap.capacitance": (lambda c: c["values"].get("supercapCapacitanceFarads"),
                             lambda t: None if t == "Health Check Not Done" else number(t)),
    "supercap.capacitancePercent": (lambda c: round(c["values"]["supercapCapacitanceRatio"], 4),
                                    lambda t: round(number(t) / 100, 4)),
    "supercap.health": (lambda c: c["values"]["supercapHealth"], words(HEALTHS)),
    "supercap.designCap": (lambda c: c["values"]["supercapDesignCapacitanceFarads"], number),
    "supercap.healthCheck": (lambda c: round(c["values"]["supercapHealthCheckProgressRatio"], 4),
                             lambda t: round(number(re.search(r'\d+ %', t).group(0)) / 100, 4)),
    "supercap.nextHealthCheck": (lambda c: c["times"]["nextHealthCheck"]["unixSeconds"], None),
    "supercap.maximumVoltage": (lambda c: c["values"]["supercapMaxVoltageVolts"],
                                lambda t: number(t) / 1000),
    "supercap.minimumVoltage": (lambda c: c["values"]["supercapMinVoltageVolts"],
                                lambda t: number(t) / 1000),
    "supercap.trimVoltage": (lambda c: c["values"]["supercapTrimVoltageVolts"],
                             lambda t: number(t) / 1000),
    "dram.size": (lambda c: c["values"]["dramSizeBytes"], lambda t: number(t) * 1024),
    "dram.usableSize": (lambda c: c["values"]["dramUsableSizeBytes"], lambda t: number(t) * 1024),
    "dram.memoryTest": (lambda c: c["values"]["dramMemoryTest"], words(MEMORY_TESTS)),
    "dram.singleBitErrors": (lambda c: c["values"]["dramSingleBitErrors"], number),
    "dram.multiBitErrors": (lambda c: c["values"]["dramMultiBitErrors"], number),
    "ssd.status": (lambda c: c["values"]["ssdState"], words(SSD_STATES)),
    "ssd.averageEraseCount": (lambda c: c["values"]["ssdAverageErases"], number),
    "ssd.programErrorCount": (lambda c: c["values"]["ssdProgramErrors"], number),
    "ssd.eraseErrorCount": (lambda c: c["values"]["ssdEraseErrors"], number),
    "ssd.defectiveBlocks": (lambda c: c["values"]["ssdDefectiveBlocks"], number),
    "events.unread": (lambda c: c["values"]["eventsUnread"], number),
    "temperature.current": (lambda c: c["values"]["temperatureCelsius"], number),
    "temperature.average": (lambda c: c["values"]["temperatureAverageCelsius"], number),
    "temperature.maximum": (lambda c: c["values"]["temperatureMaxCelsius"], number),
    "temperature.minimum": (lambda c: c["values"]["temperatureMinCelsius"], number),
    "temperature.alertTemperature": (lambda c: c["values"]["temperatureAlertThresholdCelsius"],
                                     number),
    "backupLog.backupStatus": (lambda c: c["values"]["backupCompleted"],
                               lambda t: {"Completed": True, "INCOMPLETE": False}[t]),
    "backupLog.ioErrorCount": (lambda c: c["values"]["backupIoErrors"], number),
    "backupLog.ssdFlushTime": (lambda c: c["values"]["backupFlushDurationSeconds"], number),
    "backupLog.backupEnd": (lambda c: c["values"]["backupDurationSeconds"], number),
    "backupLog.supercapDuration": (lambda c: c["values"]["backupSupercapDurationSeconds"], number),
    "backupLog.supercapStartVoltage": (lambda c: c["values"]["backupSupercapStartVoltageVolts"],
                                       lambda t: number(t) / 1000),
    "backupLog.supercapEndVoltage": (lambda c: c["values"]["backupSupercapEndVoltageVolts"],
                                     lambda t: number(t) / 1000),
    "backupLog.dramSingleBitErrors": (lambda c: c["values"]["backupDramSingleBitErrors"], number),
    "backupLog.dramMultiBitErrors": (lambda c: c["values"]["backupDramMultiBitErrors"], number),
}
# What the report shows and ruk does not.
NOT_IN_RUK = re.compile(r'serialNumbers\.ssd|clockSettings\..*|firmwareUptime\.calendarTime|'
                        r'backupLog\.(dramOffset|progress\d+Percent)')


def same(have, want):
    """Equal, and of one kind: numbers as numbers (ruk writes a whole number
    as one: 5 for 5000 mV), truth values as truth values, texts as texts."""
    def kind(v):
        return "number" if isinstance(v, (int, float)) and not isinstance(v, bool) else type(v)
    if kind(have) != kind(want):
        return False
    return abs(have - want) < 1e-9 if kind(have) == "number" else have == want


def flat(obj, prefix=""):
    for key, value in obj.items():
        if isinstance(value, dict):
            yield from flat(value, prefix + key + ".")
        else:
            yield prefix + key, value


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    info = json.load(open(sys.argv[1], encoding="utf-8"))
    doc = json.load(open(sys.argv[2], encoding="utf-8"))
    (card,) = doc["cards"]
    agree, bad = 0, []
    for key, text in flat(info):
        if NOT_IN_RUK.fullmatch(key):
            continue
        if key not in AGREE:
            bad.append(f"{key}: {text!r} is compared with nothing")
            continue
        got, convert = AGREE[key]
        want = stamp(text, card) if key == "supercap.nextHealthCheck" else convert(text)
        try:
            have = got(card)
        except KeyError as e:
            have = f"(no {e})"
        if same(have, want):
            agree += 1
        else:
            bad.append(f"{key}: rukctl {text!r} is {want!r}, ruk {have!r}")
    for line in bad:
        print(line)
    print(f"{agree} values of rukctl's report agree with ruk's")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
