#!/usr/bin/env python3
"""A hundred scrapes change nothing on the cards.

Two emulated cards, one with more events waiting than a new card has, read
100 times over HTTP by one `ruk_exporter --listen` (one process that keeps
running, as in service) and then 100 times by `ruk_exporter --once`, in
both formats by turns:

- every file of both card folders (records, event ring in the NVSRAM,
  flash, registers, EEPROM, DRAM data) is byte-identical before and after,
  leaving out only the emulator's own (request log, lock pages, the flash
  window's view, the spare of the records file);
- the events records and unread counts are as before, and every scrape
  showed each card's unread count as the records give it;
- every scrape showed the same values (but its own duration and the next
  health check, placed against the clock);
- the request logs hold only requests that read, each card asked for its
  information once per scrape.

  exporter_quiet.py
"""
import collections
import json
import os
import sys

sys.dont_write_bytecode = True
import e2e  # noqa: E402
from e2e import check  # noqa: E402

CARDS = {"/dev/tvruk0": "a", "/dev/tvruk1": "b"}
SCRAPES = 100
EXTRA_EVENTS = 5  # on card b, so the two unread counts differ
# What reading a card may ask: the records, and the flash window for the board revision.
READING = {"DRV_VERSION", "GET_INFO", "GET_STATUS", "GET_BACKUP_STATS", "MMAP_FLASH", "SET_FLASH_WINDOW"}
# Move with the clock, not with the card.
CLOCKED = ("ruk_exporter_scrape_duration_seconds", "ruk_supercap_next_health_check_timestamp_seconds")


def snapshot(work):
    """Per card: the file digests and the events records as ruksim shows them."""
    return {card: (e2e.folder_digests(os.path.join(work, card)),
                   e2e.ruksim(work, "show", card, "events", "info.r_events_unread"))
            for card in CARDS.values()}


def steady(samples):
    return {k: v for k, v in samples.items() if k[0] not in CLOCKED and not k[0].startswith("exposer_")}


def test(work):
    for card in CARDS.values():
        e2e.ruksim(work, "create", card)
    for i in range(EXTRA_EVENTS):
        e2e.ruksim(work, "event", "b", "add", str(60 + i), str(i))
    unread = {node: int(e2e.field(work, card, "info.r_events_unread")) for node, card in CARDS.items()}
    check(unread["/dev/tvruk0"] > 0 and unread["/dev/tvruk0"] != unread["/dev/tvruk1"],
          "unread events: %s" % unread)
    before = snapshot(work)
    for card in CARDS.values():
        e2e.ruksim(work, "log", card, "--clear")

    first = None
    with e2e.Procs(work) as procs:
        url = e2e.start_exporter(procs, CARDS)
        for n in range(SCRAPES):
            status, text = e2e.http_get(url)
            check(status == 200, "scrape %d: HTTP status %s" % (n, status))
            s = e2e.parse_metrics(text)
            for node in CARDS:
                check(e2e.one(s, "ruk_card_up", node=node) == 1, "scrape %d: %s not up" % (n, node))
                check(e2e.one(s, "ruk_events_unread", node=node) == unread[node],
                      "scrape %d: %s shows %s unread events, the records %d"
                      % (n, node, e2e.one(s, "ruk_events_unread", node=node), unread[node]))
            first = first or steady(s)
            diff = set(steady(s).items()) ^ set(first.items())
            check(not diff, "scrape %d differs from the first: %s" % (n, sorted(diff)))

    once = e2e.on_cards(work, CARDS, "ruk_exporter", *e2e.devices(CARDS), "--once")
    for n in range(SCRAPES):
        if n % 2:
            doc = json.loads(e2e.run(once + ["--format", "json"], work).stdout)
            got = {c["node"]: (c["up"], c["values"]["eventsUnread"]) for c in doc["cards"]}
            check(got == {node: (True, count) for node, count in unread.items()},
                  "--once json %d: %s" % (n, got))
        else:
            s = steady(e2e.parse_metrics(e2e.run(once, work).stdout))
            diff = set(s.items()) ^ set(first.items())
            check(not diff, "--once %d differs from the HTTP scrapes: %s" % (n, sorted(diff)))

    after = snapshot(work)
    for card in CARDS.values():
        (files0, records0), (files1, records1) = before[card], after[card]
        changed = sorted(name for name in files0.keys() | files1.keys()
                         if files0.get(name) != files1.get(name))
        check(not changed, "card %s: files changed by reading: %s" % (card, changed))
        check(records0 == records1, "card %s: events records\n%s\nbefore\n%s" % (card, records1, records0))

        log = e2e.ruksim(work, "log", card).splitlines()
        asked = collections.Counter(line.split(" ", 1)[0] for line in log)
        check(set(asked) <= READING, "card %s asked %s" % (card, sorted(set(asked) - READING)))
        check(asked["GET_INFO"] == 2 * SCRAPES, "card %s: %d GET_INFO for %d scrapes"
              % (card, asked["GET_INFO"], 2 * SCRAPES))
        check(all(line.endswith("= 0") for line in log), "card %s: a request failed: %s"
              % (card, [line for line in log if not line.endswith("= 0")][:3]))
    print("%d scrapes over HTTP and %d with --once on %d cards" % (SCRAPES, SCRAPES, len(CARDS)))


if __name__ == "__main__":
    sys.exit(e2e.main(test))
