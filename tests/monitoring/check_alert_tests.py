#!/usr/bin/env python3
"""What promtool's rule tests do not check on their own.

promtool passes a test that names an alert the rules do not have (nothing
fires under an unknown name), and never looks at alerts a test does not name.
So, for the rules file and its test file:
  - every rule has a severity (critical or warning), a summary and a
    description;
  - every alert name in the tests is a rule's;
  - every rule fires in some test;
  - the healthy-card test expects every rule silent and ALERTS empty;
  - the healthy card has every series the rules read, so it is silent for
    its healthy values, not for a missing series.

Usage: check_alert_tests.py RULES_FILE TEST_FILE
"""
import os
import re
import sys

try:
    import yaml
except ImportError:
    print("python3 yaml module not found: skipped")
    sys.exit(77)

HEALTHY = "healthy card raises nothing"
SEVERITIES = {"critical", "warning"}
KEYWORDS = {"and", "or", "unless", "bool", "offset"}


def metrics_read(expr):
    """Metric names an expression selects."""
    e = re.sub(r'"(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\'|`[^`]*`', '""', expr)
    e = re.sub(r"\{[^}]*\}", " ", e)          # label matchers
    e = re.sub(r"\[[^\]]*\]", " ", e)         # ranges
    e = re.sub(r"\b(by|without|on|ignoring|group_left|group_right)\s*\([^)]*\)", " ", e)
    names = set()
    for m in re.finditer(r"[A-Za-z_:][A-Za-z0-9_:]*", e):
        rest = e[m.end():].lstrip()
        if rest.startswith("(") or m.group(0) in KEYWORDS:
            continue                           # a function or an operator
        names.add(m.group(0))
    return names


def main():
    rules_path, test_path = sys.argv[1:3]
    with open(rules_path) as f:
        rules_doc = yaml.safe_load(f)
    with open(test_path) as f:
        tests_doc = yaml.safe_load(f)
    errors = []

    rules = {}
    for group in rules_doc["groups"]:
        for r in group["rules"]:
            if "alert" not in r:
                continue
            name = r["alert"]
            rules[name] = r
            if r.get("labels", {}).get("severity") not in SEVERITIES:
                errors.append(f"{name}: severity is not one of {sorted(SEVERITIES)}")
            for key in ("summary", "description"):
                if not r.get("annotations", {}).get(key, "").strip():
                    errors.append(f"{name}: no {key}")

    if os.path.basename(rules_path) not in [os.path.basename(p) for p in tests_doc["rule_files"]]:
        errors.append(f"{test_path} does not load {os.path.basename(rules_path)}")

    fired = set()
    healthy = None
    for t in tests_doc["tests"]:
        if t.get("name") == HEALTHY:
            healthy = t
        for a in t.get("alert_rule_test", []):
            if a["alertname"] not in rules:
                errors.append(f"test '{t.get('name')}' names no rule: {a['alertname']}")
            if a.get("exp_alerts"):
                fired.add(a["alertname"])
    for name in rules:
        if name not in fired:
            errors.append(f"{name}: no test where it fires")

    if healthy is None:
        errors.append(f"no test named '{HEALTHY}'")
    else:
        silent = {a["alertname"] for a in healthy.get("alert_rule_test", [])
                  if not a.get("exp_alerts")}
        for name in sorted(set(rules) - silent):
            errors.append(f"{HEALTHY}: {name} is not expected silent")
        if not any(p["expr"].strip() == "ALERTS" and not p.get("exp_samples")
                   for p in healthy.get("promql_expr_test", [])):
            errors.append(f"{HEALTHY}: no check that ALERTS is empty")
        present = {s["series"].split("{")[0].strip() for s in healthy["input_series"]}
        for name, r in sorted(rules.items()):
            for metric in sorted(metrics_read(r["expr"]) - present):
                errors.append(f"{HEALTHY}: no {metric} series, which {name} reads")

    for e in errors:
        print(e)
    if errors:
        return 1
    print(f"{len(rules)} rules: each fires in a test and stays silent on the healthy card")
    return 0


if __name__ == "__main__":
    sys.exit(main())
