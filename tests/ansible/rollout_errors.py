#!/usr/bin/python3
"""Refusals and failures of ruk_package and the rollout playbook, one table.

Each case runs on host card1 (one emulated card, /dev/tvruk1): either
`ansible -m ruk.cards.ruk_package` or the rollout playbook. It must fail
with a message naming the problem, in the tools' own words where they have
them, and, where the failure comes before any update, leave every file of
the card as it was. Cases: a package file that is missing, a folder, or
not a package (the message is ruk plan's own); a package for board 3.1
only; a package with an image that must not be interrupted (refused without
allow_uninterruptible, applied with it); a card held by another program
(module, and the playbook's pre-checks, which run inside the update task);
a card that does not answer; a supercap not charged before the update; an
SSD that is not connected, which ruk health finds FAILED; a card whose
supercap stops being charged after its firmware reset (the post-check); no
ruk_package_file given.

Beside them, what the module does when told to: with allow_uninterruptible
the refused package goes on; with reset false a new card gets every image,
the firmware is not reset, the result says a reset is pending and a warning
names the command, the facts say reset_pending with a WARNING health
verdict naming the waiting firmware, and once reset by hand the card is at
the package and its facts say no reset pending; a
package of the same images under a new version changes nothing and warns
that the card keeps its package version.
"""
import json
import os
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
import rollout_e2e as t  # noqa: E402
from rollout_e2e import check, e2e  # noqa: E402

NODE = "/dev/tvruk1"
UPDATE = "Update the cards"
POST_CHECK = ("Post-check each card (answers, data valid, supercap charged, health not FAILED, at the package), "
              "sum the host up")


def module(work, cards, args, name="ruk_package"):
    """ansible -m ruk.cards.NAME on card1: (status, card1's result)."""
    args = dict(args, devices=[NODE])
    r = t.ansible(work, cards, os.environ["ANSIBLE_ADHOC"],
                  ["card1", "-i", t.write_inventory(work, cards), "-m", "ruk.cards." + name,
                   "-a", json.dumps(args)], timeout=600)
    check(r.doc, "no JSON from ansible: " + r.explain())
    res = [h["card1"] for p in r.doc["plays"] for task in p["tasks"] for h in [task["hosts"]]]
    check(len(res) == 1, "results: %s" % res)
    return r.status, res[0]


def card_facts(work, cards):
    """card1's one entry of the ruk_cards facts, as ruk_card_facts gives them."""
    status, res = module(work, cards, {}, "ruk_card_facts")
    entries = res.get("ansible_facts", {}).get("ruk_cards") or []
    check(status == 0 and len(entries) == 1 and entries[0]["node"] == NODE, "ruk_card_facts: %s" % res)
    return entries[0]


def ruk_error(work, cards, args, status, code):
    """The message of ruk's error document for `ruk --json ARGS`, checked for its status and code."""
    r = e2e.run(e2e.on_cards(work, cards, "ruk", "--json", *args), work, check_status=False)
    error = json.loads(r.stdout).get("error") or {}
    check(r.returncode == status and error.get("code") == code and error.get("message"),
          "ruk %s: status %s, %r; %s, %s wanted" % (" ".join(args), r.returncode, r.stdout, status, code))
    return error["message"]


def rollout(work, cards, extra):
    """The rollout playbook on card1: (status, the summary's failure or {})."""
    r = t.playbook(work, cards, dict({"ruk_rollout_batches": [1]}, **extra), timeout=600)
    check(r.doc and r.summary, "no JSON or summary: " + r.explain())
    failed = r.summary["failed"]
    check(len(failed) <= 1, "failures: %s" % failed)
    return r.status, (failed or [{}])[0]


class Holder:
    """Another program holding the card's lock (flock on its node), as shared_card.t does."""

    def __init__(self, procs, cards):
        self.procs, self.cards = procs, cards

    def __enter__(self):
        self.p, _ = self.procs.start(e2e.on_cards(self.procs.work, self.cards, "flock", NODE, "sleep", "infinity"),
                                     "holder")

        def held():
            probe = e2e.on_cards(self.procs.work, self.cards, "flock", "-n", NODE, "true")
            return subprocess.run(probe, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0

        e2e.wait_until("the holder takes the card", held, 10, 0.1)
        return self

    def __exit__(self, *exc):
        e2e.stop(self.p)
        return False


class AfterReset(threading.Thread):
    """Sets FIELD=VALUE on the card once its request log shows a firmware reset."""

    def __init__(self, work, folder, setting):
        super().__init__(daemon=True)
        self.work, self.folder, self.setting = work, folder, setting
        self.done = threading.Event()
        self.fired = False

    def run(self):
        log = os.path.join(self.folder, "requests.log")
        while not self.done.is_set():
            with open(log, errors="replace") as f:
                if any(line.startswith("FW_RESET") for line in f):
                    e2e.ruksim(self.work, "set", self.folder, self.setting)
                    self.fired = True
                    return
            time.sleep(0.02)


def test(work):
    good = t.make_package(work)
    other = t.make_package(work, "other.pkg", support="3.1")
    uninterruptible = t.make_package(work, "careful.pkg", uninterruptible=("firmware",))
    garbage = os.path.join(work, "garbage.pkg")
    with open(garbage, "wb") as f:
        f.write(b"not a package " * 10)
    missing = os.path.join(work, "no-such.pkg")
    cards = t.make_cards(work, 1)
    folder = cards[NODE]
    # ruk's own words about the bad file, a held card and a silent one, from ruk alone.
    garbage_words = ruk_error(work, cards, ["plan", NODE, garbage], 5, "refused")
    with e2e.Procs(work) as procs:
        with Holder(procs, cards):
            busy_words = ruk_error(work, cards, ["plan", NODE, good], 3, "busy")
    e2e.ruksim(work, "set", folder, "fw.silent=1")
    silent_words = ruk_error(work, cards, ["plan", NODE, good], 4, "not_answering")
    e2e.ruksim(work, "set", folder, "fw.silent=0")

    # (name, how, arguments, setup, substrings of the message, the failing task of a playbook)
    cases = [
        ("missing package file", "module", {"package": missing}, None,
         ["package file %s does not exist" % missing], None),
        ("folder as package", "module", {"package": work}, None, ["is not a file"], None),
        ("not a package", "module", {"package": garbage}, None, ["refused", garbage_words], None),
        ("other board", "module", {"package": other}, None,
         [NODE, "board revision 3.2", "supports 3.1"], None),
        ("must not be interrupted", "module", {"package": uninterruptible}, None,
         ["must not be interrupted", "allow_uninterruptible", NODE], None),
        ("held card", "module", {"package": good}, "hold", [NODE, busy_words], None),
        ("held card, playbook", "playbook", {"ruk_package_file": good}, "hold",
         ["%s is held by another program" % NODE], UPDATE),
        ("silent card", "module", {"package": good}, "fw.silent=1", [NODE, silent_words], None),
        ("silent card, playbook", "playbook", {"ruk_package_file": good}, "fw.silent=1",
         ["%s does not answer" % NODE, "GET_INFO"], UPDATE),
        ("supercap charging", "playbook", {"ruk_package_file": good}, "status.r_scap_stat=1",
         ["%s: supercap charging, not charged" % NODE], UPDATE),
        ("SSD not connected, playbook", "playbook", {"ruk_package_file": good}, "status.r_ssd_stat=0",
         ["%s: health FAILED: " % NODE, "SSD not connected"], UPDATE),
        ("SSD not connected, pre_checks", "module", {"package": good, "pre_checks": True}, "status.r_ssd_stat=0",
         ["%s: health FAILED: " % NODE, "SSD not connected"], None),
        ("no package given", "playbook", {}, None, ["ruk_package_file"], "Check that a package is given"),
        ("empty package name", "playbook", {"ruk_package_file": ""}, None,
         ["ruk_package_file"], "Check that a package is given"),
    ]
    with e2e.Procs(work) as procs:
        for name, how, args, setup, words, task in cases:
            start = time.monotonic()
            if setup and setup != "hold":
                e2e.ruksim(work, "set", folder, setup)
            # Refused before any program ran: not even a request in the card's log.
            whole = name in ("missing package file", "folder as package")
            before = t.digests(cards, whole)
            if setup == "hold":
                with Holder(procs, cards):
                    got = module(work, cards, args) if how == "module" else rollout(work, cards, args)
            else:
                got = module(work, cards, args) if how == "module" else rollout(work, cards, args)
            if how == "module":
                status, res = got
                msg, failed_task = res.get("msg", ""), None
                check(status != 0 and res.get("failed") and not res.get("changed"), "%s: %s" % (name, res))
            else:
                status, failure = got
                msg, failed_task = failure.get("msg"), failure.get("task")
                check(status != 0 and not failure.get("note"), "%s: status %s, %s" % (name, status, failure))
            check(failed_task == task, "%s: failed in task %r, %r expected" % (name, failed_task, task))
            for w in words:
                check(w in (msg or ""), "%s: %r not in the message %r" % (name, w, msg))
            after = t.digests(cards, whole)
            check(before == after, "%s: card files changed: %s" % (name, t.differing(before, after)))
            if setup and setup != "hold":
                e2e.ruksim(work, "set", folder, {"fw.silent=1": "fw.silent=0",
                                                 "status.r_scap_stat=1": "status.r_scap_stat=2",
                                                 "status.r_ssd_stat=0": "status.r_ssd_stat=2"}[setup])
            print("%-26s %4.1f s  %s" % (name, time.monotonic() - start, msg))

    # Allowed, the same package goes on: rukctl's question is answered.
    status, res = module(work, cards, {"package": uninterruptible, "allow_uninterruptible": True})
    check(status == 0 and res.get("changed") and sorted(res["cards"][0]["applied"]) == sorted(t.IMAGE_TYPES),
          "uninterruptible package, allowed: %s" % res)
    check(t.card_versions(work, cards)[NODE] == t.package_versions(), "versions after the allowed update")

    # reset false: everything but the reset.
    later = {NODE: os.path.join(work, "later")}
    e2e.ruksim(work, "create", later[NODE])
    status, res = module(work, later, {"package": good, "reset": False})
    card = res["cards"][0]
    check(status == 0 and res["changed"] and res["reset_pending"] and card["reset_pending"] and not card["reset"],
          "reset false: %s" % res)
    check(any("ruk reset %s" % NODE in w for w in res.get("warnings", [])), "no warning: %s" % res)
    now = t.card_versions(work, later)[NODE]
    old, new = t.old_versions(), t.package_versions()
    check(now["bootloader"] == new["bootloader"] and now["package"] == new["package"]
          and now["firmware"] == old["firmware"], "reset false, before the reset: %s" % now)
    check(not any(line.startswith("FW_RESET") for line in open(os.path.join(later[NODE], "requests.log"))),
          "reset false, yet the firmware was reset")
    facts = card_facts(work, later)
    reasons = {r["code"]: r for r in facts["health"]["reasons"]}
    check(facts["reset_pending"] is True and facts["health"]["verdict"] == "WARNING"
          and reasons.get("reset_pending", {}).get("severity") == "warning"
          and new["firmware"] in reasons["reset_pending"]["message"],
          "reset false, the facts before the reset: %s" % facts)
    e2e.run(e2e.on_cards(work, later, "rukctl", NODE, "reset"), work)
    check(t.card_versions(work, later)[NODE] == new, "reset false, after the reset by hand")
    facts = card_facts(work, later)
    check(facts["reset_pending"] is False and "reset_pending" not in [r["code"] for r in facts["health"]["reasons"]],
          "reset false, the facts after the reset: %s" % facts)

    # The same images under another package version: rukctl has nothing to write,
    # so the card keeps its package version; the module says so and changes nothing.
    renamed = t.make_package(work, "renamed.pkg", version="RUK-PKG 2.5.1")
    before = t.digests(later)
    status, res = module(work, later, {"package": renamed})
    check(status == 0 and not res["changed"] and res["cards"][0]["applied"] == []
          and any("records package %s" % t.PACKAGE_VERSION in w for w in res.get("warnings", [])),
          "same images, new package version: %s" % res)
    check(before == t.digests(later), "same images, new package version: card files changed")

    # A card whose supercap is no longer charged after the reset: the post-check says so.
    fresh = {NODE: os.path.join(work, "fresh")}
    e2e.ruksim(work, "create", fresh[NODE])
    watcher = AfterReset(work, fresh[NODE], "status.r_scap_stat=1")
    watcher.start()
    try:
        status, failure = rollout(work, fresh, {"ruk_package_file": good})
    finally:
        watcher.done.set()
        watcher.join(10)
    check(watcher.fired, "no firmware reset seen")
    check(status != 0 and failure.get("task") == POST_CHECK and failure.get("note") == "after updating its cards",
          "supercap after the update: status %s, %s" % (status, failure))
    msg = failure["msg"]
    check(msg == "%s after the update: supercap charging, not charged" % NODE, "post-check message: %r" % msg)
    print("unhealthy after update     %s" % msg)


if __name__ == "__main__":
    sys.exit(t.main(test))
