"""Checks ruk_exporter's JSON document against its schema and its metrics.

    json_agrees.py SCHEMA DOCUMENT METRICS

DOCUMENT is --format json output, METRICS the Prometheus output for the
same cards. The document must follow the schema, whose references to the
other schemas of its folder are resolved as tests/ruk/validate_json.py
does, and hold the same values as the metrics: each number under the
metric's name in camel case (without _total), each state under its name,
each flag as true or false. Prints the disagreements, then how many values
agree; exits 1 on any disagreement.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ruk"))
from validate_json import load_schemas, validator  # noqa: E402 pylint: disable=wrong-import-position

SAMPLE = re.compile(r'^([a-z_]+)(?:\{(.*)\})? (\S+)$')
LABEL = re.compile(r'([a-z_]+)="((?:[^"\\]|\\.)*)"')
# Keys that are not the metric's name in camel case.
RENAMED = {"ruk_status_flags": "statusFlagWord"}
# Labels of the series that carry a state's name.
STATE_LABELS = {"state", "health", "result"}
# The next health check is placed against the clock at each reading.
CLOCKED = {"supercapNextHealthCheckTimestampSeconds"}


def unescape(value):
    """A label value as it was before the text format escaped it."""
    return re.sub(r'\\(.)', lambda m: "\n" if m.group(1) == "n" else m.group(1), value)


def camel(name):
    words = re.sub(r'_total$', '', name.removeprefix("ruk_")).split("_")
    return words[0] + "".join(w.capitalize() for w in words[1:])


def main():
    folder, name = os.path.split(sys.argv[1])
    doc = json.load(open(sys.argv[2]))
    validator(load_schemas(folder), name.removesuffix(".schema.json")).validate(doc)
    cards = {c["node"]: c for c in doc["cards"]}
    agree, bad = 0, []
    used = set()

    def check(what, got, want):
        nonlocal agree
        if got == want and type(got) is type(want):
            agree += 1
        else:
            bad.append(f"{what}: document {got!r}, metrics {want!r}")

    for line in open(sys.argv[3]).read().splitlines():
        if line.startswith("#"):
            continue
        name, labels, value = SAMPLE.match(line).groups()
        labels = {k: unescape(v) for k, v in LABEL.findall(labels or "")}
        value = float(value)
        if "node" not in labels:
            if name == "ruk_exporter_build_info":
                check(name, doc["exporter"]["version"], labels["version"])
                check(f"{name} value", value, 1.0)
            elif name != "ruk_exporter_scrape_duration_seconds":
                check(name, doc["exporter"][camel(name.removeprefix("ruk_exporter_"))], int(value))
            continue
        card = cards[labels["node"]]
        what = f'{labels["node"]} {name}'
        values = card.get("values", {})

        def value_of(key):
            used.add((labels["node"], key))
            return values[key]

        check(f"{what} serial", card["serial"], labels["serial"])
        if name in ("ruk_card_up", "ruk_card_busy"):
            check(what, card[name.removeprefix("ruk_card_")], value == 1)
        elif name == "ruk_card_read_error":
            check(what, card["error"], labels["reason"])
        elif name == "ruk_card_info":
            for key, label in [("driver", "driver"), ("firmware", "firmware"),
                               ("ssdFirmware", "ssd_firmware"), ("eeprom", "eeprom"),
                               ("ddrConfig", "ddr_config")]:
                check(f"{what} {label}", value_of(key), labels[label])
        elif name == "ruk_board_info":
            check(what, value_of("boardRevision"), labels["revision"])
        elif name == "ruk_package_info":
            for key in ("package", "bootloader"):
                check(f"{what} {key}", value_of(key), labels[key])
        elif name == "ruk_status_flag":
            check(f'{what} {labels["flag"]}', value_of("statusFlags")[camel(labels["flag"])],
                  value == 1)
        elif STATE_LABELS & labels.keys():
            label = (STATE_LABELS & labels.keys()).pop()
            if value == 1:
                check(what, value_of(camel(name)), labels[label])
        else:
            key = RENAMED.get(name, camel(name))
            got = value_of(key)
            if isinstance(got, bool):
                check(what, got, value == 1)
            elif key in CLOCKED:
                check(what, abs(got - value) <= 2, True)
            else:
                check(what, got, int(value) if value == int(value) else value)
    for node, card in cards.items():
        for key in card.get("values", {}):
            if (node, key) not in used:
                bad.append(f"{node} {key}: in the document only")
    for line in bad:
        print(line)
    print(f"the document follows the schema; {agree} values agree with the metrics")
    sys.exit(1 if bad else 0)


main()
