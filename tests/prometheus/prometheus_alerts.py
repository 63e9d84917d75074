#!/usr/bin/env python3
"""The exporter under a real Prometheus with the project's alert rules.

Two emulated cards behind one `ruk_exporter --listen`, scraped every second
by a Prometheus of its own (temporary configuration and storage, local
addresses only) that evaluates a copy of the alert rules every second:

- both cards show up in the query API with ruk_card_up 1, job "ruk";
- every rule evaluates without error against the real metrics, and on
  healthy cards no alert is pending or firing;
- one card raised to exactly its alert temperature (`ruksim set`) fires
  RukTemperatureHigh for that node alone, with the threshold filled into
  its description; the other card, one degree below, stays silent.

  prometheus_alerts.py RULES_FILE    (PROMETHEUS and PROMTOOL in the environment)
"""
import json
import os
import re
import shutil
import sys
import urllib.parse

sys.dont_write_bytecode = True
import e2e  # noqa: E402
from e2e import Failure, check  # noqa: E402

CARDS = {"/dev/tvruk0": "a", "/dev/tvruk1": "b"}
HOT, COOL = "/dev/tvruk0", "/dev/tvruk1"
ALERT = "RukTemperatureHigh"
PROMETHEUS = os.environ.get("PROMETHEUS") or shutil.which("prometheus")
PROMTOOL = os.environ.get("PROMTOOL") or shutil.which("promtool")


def shortened_rules(text):
    """The rules with ALERT's `for:` at 0s: waiting its five minutes is not a test."""
    lines = text.split("\n")
    start = [i for i, l in enumerate(lines) if re.match(r"\s*- alert: %s\s*$" % ALERT, l)]
    check(len(start) == 1, "%d rules named %s in the rules file" % (len(start), ALERT))
    for i in range(start[0] + 1, len(lines)):
        if re.match(r"\s*- alert:", lines[i]):
            break
        m = re.match(r"(\s*)for:\s*\S+\s*$", lines[i])
        if m:
            lines[i] = m.group(1) + "for: 0s"
            return "\n".join(lines)
    raise Failure("%s has no `for:` to shorten" % ALERT)


class Prometheus:
    def __init__(self, procs, binary, targets, rules):
        self.procs, self.binary = procs, binary
        work = procs.work
        self.config = os.path.join(work, "prometheus.yml")
        # JSON strings are YAML strings: paths and addresses quoted as they are.
        quoted = ", ".join(json.dumps(t) for t in targets)
        with open(self.config, "w") as f:
            f.write("global:\n"
                    "  scrape_interval: 1s\n"
                    "  scrape_timeout: 1s\n"
                    "  evaluation_interval: 1s\n"
                    "rule_files:\n"
                    "  - %s\n"
                    "scrape_configs:\n"
                    "  - job_name: ruk\n"
                    "    static_configs:\n"
                    "      - targets: [%s]\n" % (json.dumps(rules), quoted))
        self.data = os.path.join(work, "tsdb")

    def start(self):
        # The port was free a moment ago; another program may take it first.
        for attempt in range(3):
            port = e2e.free_port()
            p, log = self.procs.start([self.binary, "--config.file=" + self.config,
                                       "--storage.tsdb.path=" + self.data,
                                       "--web.listen-address=127.0.0.1:%d" % port],
                                      "prometheus%d" % attempt)
            self.url = "http://127.0.0.1:%d" % port

            def ready():
                if p.poll() is not None:
                    return "ended"
                return e2e.http_get(self.url + "/-/ready", 2)[0] == 200

            if e2e.wait_until("Prometheus ready", ready, 30) is True:
                return
            with open(log) as f:
                check("address already in use" in f.read(), "Prometheus ended, status %s" % p.returncode)
        raise Failure("Prometheus found no free port")

    def api(self, path, **params):
        url = self.url + "/api/v1/" + path
        if params:
            url += "?" + urllib.parse.urlencode(params)
        status, body = e2e.http_get(url)
        check(status == 200, "%s: HTTP %s %s" % (url, status, body[:200]))
        reply = json.loads(body)
        check(reply.get("status") == "success", "%s: %s" % (url, body[:200]))
        return reply["data"]

    def last_evaluation(self):
        groups = self.api("rules")["groups"]
        check(len(groups) == 1, "rule groups: %s" % [g["name"] for g in groups])
        return groups[0]

    def evaluations(self, n):
        """Waits for n more evaluations of the rule group: the n-th began after this call."""
        seen = self.last_evaluation()["lastEvaluation"]
        for _ in range(n):
            def newer():
                t = self.last_evaluation()["lastEvaluation"]
                return t if t != seen else None

            seen = e2e.wait_until("a rule evaluation after %s" % seen, newer, 15)
        return self.last_evaluation()

    def alerts(self):
        return self.api("alerts")["alerts"]


def describe(alerts):
    return "; ".join("%s %s %s" % (a["labels"].get("alertname"), a["labels"].get("node"), a["state"])
                     for a in alerts) or "none"


def test(work):
    for name in CARDS.values():
        e2e.ruksim(work, "create", name)
    threshold = int(e2e.field(work, "a", "info.r_temp_alert"))
    for name in CARDS.values():
        check(int(e2e.field(work, name, "info.r_board_temp")) < threshold - 1,
              "a new card is already near its alert temperature")

    rules = os.path.join(work, "ruk-alerts.yml")
    with open(sys.argv[1]) as f:
        text = f.read()
    with open(rules, "w") as f:
        f.write(shortened_rules(text))
    e2e.run([PROMTOOL, "check", "rules", rules], work)

    with e2e.Procs(work) as procs:
        metrics = e2e.start_exporter(procs, CARDS)
        target = urllib.parse.urlsplit(metrics).netloc
        prom = Prometheus(procs, PROMETHEUS, [target], rules)
        prom.start()

        def cards_up():
            got = {r["metric"].get("node"): (r["metric"].get("job"), r["value"][1])
                   for r in prom.api("query", query="ruk_card_up")["result"]}
            return got == {node: ("ruk", "1") for node in CARDS}

        e2e.wait_until("ruk_card_up 1 for both cards in Prometheus", cards_up, 60)

        group = prom.evaluations(2)
        bad = ["%s: %s %s" % (r["name"], r["health"], r.get("lastError", ""))
               for r in group["rules"] if r["health"] != "ok"]
        check(not bad, "rules that do not evaluate: %s" % bad)
        alerts = prom.alerts()
        check(not alerts, "alerts on healthy cards: %s" % describe(alerts))

        e2e.ruksim(work, "set", CARDS[HOT], "info.r_board_temp=%d" % threshold)
        e2e.ruksim(work, "set", CARDS[COOL], "info.r_board_temp=%d" % (threshold - 1))
        e2e.wait_until("%s firing" % ALERT,
                       lambda: any(a["state"] == "firing" for a in prom.alerts()), 60)

        # Seen again after two more evaluations: the cooler card stays silent.
        for when in ("at first", "two evaluations later"):
            alerts = prom.alerts()
            check(len(alerts) == 1, "%s, alerts: %s" % (when, describe(alerts)))
            a = alerts[0]
            labels = a["labels"]
            want = {"alertname": ALERT, "node": HOT, "instance": target, "job": "ruk",
                    "severity": "critical"}
            check({k: labels.get(k) for k in want} == want and labels.get("serial"),
                  "%s, labels %s" % (when, labels))
            check(a["state"] == "firing" and float(a["value"]) == threshold,
                  "%s, %s at %s" % (when, a["state"], a["value"]))
            # The threshold comes from a query in the template, by instance and node.
            check("of %d C" % threshold in a["annotations"]["description"],
                  "no threshold in the description: %r" % a["annotations"]["description"])
            if when == "at first":
                prom.evaluations(2)


if __name__ == "__main__":
    sys.exit(e2e.main(test, needs=[("prometheus", PROMETHEUS), ("promtool", PROMTOOL)]))
