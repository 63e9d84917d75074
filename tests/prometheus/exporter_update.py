#!/usr/bin/env python3
"""The exporter scraped in a loop while a package update and a reset run.

The same update and reset run first on an identical card with no exporter
(the reference), then on the live card while /metrics of `ruk_exporter
--listen` is fetched back to back. The live update is caught half way (a
hold on its selection of the firmware slot, with the card's lock held)
until a scrape that began after it was caught has answered, so a scrape
during the update is made exactly, whatever the speed of the host:

- the update's and the reset's output and status equal the reference's, and
  the card's files (records, flash, EEPROM, SSD firmware, NVSRAM, registers)
  end byte-identical to the reference's;
- every scrape answers within the card timeout plus a margin; the scrape
  made during the caught update finds the card busy;
- no scrape shows a wrong value: the card is up; busy means no board
  revision and a scrape that waited the bound, not busy means the board
  revision as read before; the versions and uptime (one record) are all the
  old ones or all the new ones, old until the reset, new after it and never
  back; the firmware record's package and boot loader versions, shown only
  when not busy, are the old pair until the update and the new pair after
  it, never back; the unread events only grow, from the count before to the
  reference's count after; the next health check is the old or the new one
  as the versions are; every other series is there with its value from before.

  exporter_update.py
"""
import os
import sys
import threading
import time

sys.dont_write_bytecode = True
import e2e  # noqa: E402
from e2e import check  # noqa: E402

NODE = "/dev/tvruk0"
# What catches the update half way, the card's lock held: its selection of
# the firmware slot, which no scrape makes.
HOLD = ["SET_FLASH_WINDOW", "--arg", "0x2a0000"]
LOCK_BOUND = 0.5   # the exporter's default --card-timeout
MARGIN = 4.0       # a scrape's own work, on a loaded machine
CLOCK_SLACK = 2.0  # seconds between the exporter's clock reading and ours

# Series that move with the update and reset, or with the clock, or belong
# to the HTTP server rather than the card; checked one by one below.
MOVING = {"ruk_card_busy", "ruk_board_info", "ruk_package_info", "ruk_card_info",
          "ruk_firmware_uptime_seconds", "ruk_reset_pending",
          "ruk_events_unread", "ruk_supercap_next_health_check_timestamp_seconds",
          "ruk_exporter_scrape_duration_seconds"}


def make_package(work):
    """new.pkg as the update transcripts build it, with a 4 KiB firmware image."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cram", "new_package.sh")
    e2e.run(["sh", "-c", 'FW_BYTES=4096 . "$0"', script], work)


def update_and_reset(work, card):
    """The update, then the reset, on card: [(status, stdout, stderr)] and [(start, end)]."""
    out, times = [], []
    for args in (["update", "pkg=new.pkg"], ["reset"]):
        t = time.monotonic()
        r = e2e.run(e2e.on_cards(work, {NODE: card}, "rukctl", NODE, *args), work, 120, False)
        times.append((t, time.monotonic()))
        out.append((r.returncode, r.stdout, r.stderr))
    return out, times


def once(work, card):
    """One --once reading of card: (samples, the wall clock then)."""
    r = e2e.run(e2e.on_cards(work, {NODE: card}, "ruk_exporter", "--device", NODE, "--once"), work)
    return e2e.parse_metrics(r.stdout), time.time()


class Scraper(threading.Thread):
    """Fetches url back to back until stopped: [(start, end, wall start, wall end, status, text)]."""

    def __init__(self, url):
        super().__init__(daemon=True)
        self.url = url
        self.done = threading.Event()
        self.scrapes = []

    def run(self):
        while not self.done.is_set():
            w0, t0 = time.time(), time.monotonic()
            try:
                status, text = e2e.http_get(self.url, LOCK_BOUND + MARGIN + 10)
            except Exception as e:  # reported with the scrapes, not lost with the thread
                status, text = repr(e), ""
            self.scrapes.append((t0, time.monotonic(), w0, time.time(), status, text))

    def count_after(self, t):
        return sum(1 for s in list(self.scrapes) if s[0] > t)

    def first_after(self, t):
        """The first scrape that began after t, once it has answered, or None."""
        return next((s for s in list(self.scrapes) if s[0] > t), None)

    def stop(self):
        self.done.set()
        self.join(LOCK_BOUND + MARGIN + 15)


def steady(samples):
    return {k: v for k, v in samples.items() if k[0] not in MOVING and not k[0].startswith("exposer_")}


def identity(samples):
    """The versions of ruk_card_info and the uptime: they come from one record."""
    info = e2e.series(samples, "ruk_card_info", node=NODE)
    check(len(info) == 1, "ruk_card_info: %d series" % len(info))
    return (tuple(sorted(info[0][0].items())), e2e.one(samples, "ruk_firmware_uptime_seconds", node=NODE))


def record_versions(samples):
    """The firmware record's package and boot loader versions."""
    series = e2e.series(samples, "ruk_package_info", node=NODE)
    check(len(series) == 1, "ruk_package_info: %d series" % len(series))
    return (series[0][0]["package"], series[0][0]["bootloader"])


def next_check_offset(samples, wall):
    """The next health check against the clock when it was read."""
    return e2e.one(samples, "ruk_supercap_next_health_check_timestamp_seconds", node=NODE) - wall


def check_scrapes(scrapes, before, after, reset_start, reset_end):
    (old_s, old_wall), (new_s, new_wall) = before, after
    revision = e2e.series(old_s, "ruk_board_info", node=NODE)
    check(len(revision) == 1 and e2e.one(old_s, "ruk_card_busy", node=NODE) == 0,
          "the card alone shows no board revision")
    revision = revision[0][0]["revision"]
    old_id, new_id = identity(old_s), identity(new_s)
    check(old_id != new_id, "the reference update changed no version")
    check(steady(old_s) == steady(new_s), "the reference update moved more than the versions, "
          "uptime, events and next check: %s" % (set(steady(old_s).items()) ^ set(steady(new_s).items())))
    offsets = {old_id: next_check_offset(old_s, old_wall), new_id: next_check_offset(new_s, new_wall)}
    records = [record_versions(old_s), record_versions(new_s)]
    check(records[0] != records[1], "the reference update changed no record version")
    old_events = e2e.one(old_s, "ruk_events_unread", node=NODE)
    new_events = e2e.one(new_s, "ruk_events_unread", node=NODE)

    busy_seen, seen_new, events, news, record = 0, False, old_events, 0, 0
    for n, (t0, t1, w0, w1, status, text) in enumerate(scrapes):
        where = "scrape %d (%.1f s after the first)" % (n, t0 - scrapes[0][0])
        check(status == 200, "%s: HTTP status %s" % (where, status))
        check(t1 - t0 < LOCK_BOUND + MARGIN, "%s took %.1f s" % (where, t1 - t0))
        s = e2e.parse_metrics(text)
        check(e2e.one(s, "ruk_card_up", node=NODE) == 1, where + ": card not up")
        check(e2e.one(s, "ruk_exporter_cards") == 1 and e2e.one(s, "ruk_exporter_cards_failing") == 0,
              where + ": card counts")
        board = e2e.series(s, "ruk_board_info", node=NODE)
        if e2e.one(s, "ruk_card_busy", node=NODE) == 1:
            busy_seen += 1
            check(not board, where + ": busy, yet a board revision")
            check(not e2e.series(s, "ruk_package_info", node=NODE), where + ": busy, yet record versions")
            check(not e2e.series(s, "ruk_reset_pending", node=NODE), where + ": busy, yet a pending reset")
            check(e2e.one(s, "ruk_exporter_scrape_duration_seconds") >= LOCK_BOUND - 0.1,
                  where + ": busy before the lock's bound")
        else:
            check([b[0]["revision"] for b in board] == [revision],
                  "%s: board revisions %s, %s wanted" % (where, board, revision))
            versions = record_versions(s)
            check(versions in records[record:], "%s: record versions %s, wanted one of %s"
                  % (where, versions, records[record:]))
            record = records.index(versions)

        now = identity(s)
        pending = e2e.series(s, "ruk_reset_pending", node=NODE)
        check(not pending or pending[0][1] == 0 or now == old_id,
              where + ": a reset pending while the new firmware runs")
        check(now in (old_id, new_id), "%s: versions and uptime %s, neither old %s nor new %s"
              % (where, now, old_id, new_id))
        if now == new_id:
            check(t1 > reset_start, where + ": new versions before the reset")
            seen_new = True
            news += 1
        else:
            check(not seen_new, where + ": old versions again after new ones")
            check(t0 < reset_end, where + ": old versions after the reset")
        next_check = e2e.one(s, "ruk_supercap_next_health_check_timestamp_seconds", node=NODE)
        check(w0 - CLOCK_SLACK <= next_check - offsets[now] <= w1 + CLOCK_SLACK,
              "%s: next health check %s, %+.0f s off" % (where, next_check, next_check - offsets[now] - w0))
        unread = e2e.one(s, "ruk_events_unread", node=NODE)
        check(events <= unread <= new_events, "%s: %s unread events after %s (from %s to %s)"
              % (where, unread, events, old_events, new_events))
        events = unread
        diff = set(steady(s).items()) ^ set(steady(old_s).items())
        check(not diff, "%s: series that differ from before: %s" % (where, sorted(diff)))
    check(e2e.one(old_s, "ruk_reset_pending", node=NODE) == 0
          and e2e.one(new_s, "ruk_reset_pending", node=NODE) == 0,
          "a reset pending before the update or after the reset")
    return busy_seen, news


class Updater(threading.Thread):
    """update_and_reset on a card, beside the test."""

    def __init__(self, work, card):
        super().__init__(daemon=True)
        self.work, self.card = work, card
        self.result = None

    def run(self):
        self.result = update_and_reset(self.work, self.card)


def test(work):
    make_package(work)
    for card in ("ref", "live"):
        e2e.ruksim(work, "create", card)
    check(e2e.folder_digests(os.path.join(work, "ref")) == e2e.folder_digests(os.path.join(work, "live")),
          "the two new cards differ")

    before = once(work, "live")
    want, times = update_and_reset(work, "ref")
    seconds = times[0][1] - times[0][0]
    after = once(work, "ref")

    e2e.ruksim(work, "hold", "live", *HOLD)
    with e2e.Procs(work) as procs:
        scraper = Scraper(e2e.start_exporter(procs, {NODE: "live"}))
        scraper.start()
        updater = Updater(work, "live")
        try:
            e2e.wait_until("two scrapes", lambda: len(scraper.scrapes) >= 2, 60)
            updater.start()
            e2e.ruksim(work, "hold", "live", "wait", "120")
            caught = time.monotonic()
            e2e.wait_until("a scrape begun during the caught update", lambda: scraper.first_after(caught), 60)
            during = scraper.first_after(caught)
            e2e.ruksim(work, "hold", "live", "release")
            updater.join(240)
            check(updater.result, "the update and reset did not end")
            got, times = updater.result
            e2e.wait_until("two scrapes after the reset", lambda: scraper.count_after(times[1][1]) >= 2, 60)
        finally:
            e2e.ruksim(work, "hold", "live", "release")
            scraper.stop()
        check(not scraper.is_alive(), "the scrapes do not end")

    for name, g, w in zip(("update", "reset"), got, want):
        check(g == w, "%s beside the exporter: %r; alone: %r" % (name, g, w))
    ref = e2e.folder_digests(os.path.join(work, "ref"))
    live = e2e.folder_digests(os.path.join(work, "live"))
    check(ref == live, "card files that differ from the reference: %s"
          % sorted(k for k in ref.keys() | live.keys() if ref.get(k) != live.get(k)))

    check(e2e.one(e2e.parse_metrics(during[5]), "ruk_card_busy", node=NODE) == 1,
          "the scrape during the caught update did not find the card busy")
    busy, news = check_scrapes(scraper.scrapes, before, after, times[1][0], times[1][1])
    print("%d scrapes (longest %.1f s): %d busy, %d with the new versions; update %.1f s alone, "
          "%.1f s beside the exporter" % (len(scraper.scrapes), max(s[1] - s[0] for s in scraper.scrapes),
                                          busy, news, seconds, times[0][1] - times[0][0]))


if __name__ == "__main__":
    sys.exit(e2e.main(test))
