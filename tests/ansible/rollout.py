#!/usr/bin/python3
"""The rollout playbook over four hosts, then the same run again.

Hosts card1..card4 (one emulated card each), batches 1, 1, 2, the playbook
named as the collection's (ruk.cards.rollout):

- the run succeeds; the JSON callback shows one play per batch, card1, then
  card2, then card3 and card4, and the cards' flash was written in that order
  (flash.bin modification times); each host's update applied the five images
  and reset the firmware;
- read by the exporter and `rukctl info`, not the modules, every card ends
  with the package's versions; the update task's facts (its reading after
  the update, which the post-checks use) say the same;
- ruk_card_facts on every host then gives each card's versions at the
  package, no reset pending, and the verdict and reasons that `ruk health`
  run alone gives;
- the summary callback lists all four hosts as updated, none elsewhere.

The same playbook again: every task of every host reports no change, the
summary lists every host as skipped, and no card file changes.
"""
import json
import os
import sys

sys.dont_write_bytecode = True
import rollout_e2e as t  # noqa: E402
from rollout_e2e import check, e2e  # noqa: E402

BATCHES = [["card1"], ["card2"], ["card3", "card4"]]


def first_run(work, cards, package):
    r = t.playbook(work, cards, t.rollout_vars(package), playbook="ruk.cards.rollout")
    check(r.status == 0 and r.doc, "the rollout failed: " + r.explain())
    print("four-card rollout: %.1f s" % r.seconds)

    check(r.batches() == BATCHES, "plays per batch %s, %s wanted" % (r.batches(), BATCHES))
    updates = r.results("Update the cards")
    check(sorted((b, h) for b, h, _ in updates) == [(0, "card1"), (1, "card2"), (2, "card3"), (2, "card4")],
          "update tasks per batch: %s" % [(b, h) for b, h, _ in updates])
    for _, host, res in updates:
        check(res.get("changed") and len(res["cards"]) == 1, "%s: %s" % (host, res))
        card = res["cards"][0]
        check(card["node"] == "/dev/tvruk" + host[4:] and sorted(card["applied"]) == sorted(t.IMAGE_TYPES)
              and card["reset"] and not card["reset_pending"],
              "%s: update result %s" % (host, card))
        check(card["before"]["firmware"] == "RUK-FW 2.4.1" and card["after"] == dict(
              t.package_versions(), board_revision="3.2"), "%s: before/after %s" % (host, card))

    # Flash written batch after batch: every card of a batch before any of the next.
    mtimes = {h: os.stat(os.path.join(work, h, "flash.bin")).st_mtime_ns for b in BATCHES for h in b}
    for earlier, later in zip(BATCHES, BATCHES[1:]):
        check(max(mtimes[h] for h in earlier) < min(mtimes[h] for h in later),
              "flash written out of batch order: %s" % mtimes)

        read = res["ansible_facts"]["ruk_cards"]
        check(len(read) == 1 and read[0]["node"] == card["node"] and read[0]["versions"] == card["after"]
              and read[0]["up"] and read[0]["reset_pending"] is False, "%s: facts after %s" % (host, read))

    versions = t.card_versions(work, cards)
    for nd in cards:
        check(versions[nd] == t.package_versions(), "%s after the rollout: %s" % (nd, versions[nd]))
        fw = t.info_firmware(work, cards, nd)
        check(fw == "RUK-FW 2.5.0", "%s: rukctl info says firmware %r" % (nd, fw))
    facts(work, cards)
    check(r.summary == {"updated": ["card1", "card2", "card3", "card4"], "skipped": [], "failed": [],
                        "stopped": [], "not_reached": [], "check_mode": False},
          "summary: %s" % r.summary)
    check("RUK ROLLOUT SUMMARY" in r.stdout and "updated (4): card1, card2, card3, card4" in r.stdout,
          "no summary printed:\n" + r.stdout[-2000:])


def facts(work, cards):
    """ruk_card_facts on every host against the exporter's versions and ruk health run alone."""
    r = t.ansible(work, cards, os.environ["ANSIBLE_ADHOC"],
                  ["cards", "-i", t.write_inventory(work, cards), "-m", "ruk.cards.ruk_card_facts",
                   "-a", json.dumps({"devices": "{{ ruk_devices }}"})])
    check(r.status == 0 and r.doc, "ruk_card_facts: " + r.explain())
    got = {}
    for task in r.doc["plays"][0]["tasks"]:
        for host, res in task["hosts"].items():
            entries = res["ansible_facts"]["ruk_cards"]
            check(len(entries) == 1, "%s: facts %s" % (host, entries))
            got[entries[0]["node"]] = entries[0]
    check(sorted(got) == sorted(cards), "facts of %s" % sorted(got))
    health = json.loads(e2e.run(e2e.on_cards(work, cards, "ruk", "--json", "health", *sorted(cards)), work,
                                check_status=False).stdout)
    for entry in health["cards"]:
        f = got[entry["node"]]
        check(f["versions"] == dict(t.package_versions(), board_revision="3.2") and f["reset_pending"] is False,
              "%s: facts %s" % (entry["node"], f))
        wanted = [dict(code=x["code"], severity=x["severity"], message=x["message"]) for x in entry["reasons"]]
        check(f["health"]["verdict"] == entry["verdict"] and f["health"]["reasons"] == wanted,
              "%s: facts' health %s, ruk health %s" % (entry["node"], f["health"], entry))
    print("facts: %s" % ", ".join("%s %s" % (nd, got[nd]["health"]["verdict"]) for nd in sorted(got)))


def second_run(work, cards, package):
    before = t.digests(cards)
    r = t.playbook(work, cards, t.rollout_vars(package))
    check(r.status == 0 and r.doc, "the second rollout failed: " + r.explain())
    print("second run: %.1f s" % r.seconds)
    stats = r.doc["stats"]
    check(sorted(stats) == ["card1", "card2", "card3", "card4"], "hosts in the stats: %s" % sorted(stats))
    for host, s in stats.items():
        check(s["changed"] == 0 and s["failures"] == 0 and s["ok"] > 0, "%s: %s" % (host, s))
    changed = [(play["play"]["name"], task["task"]["name"], h)
               for play in r.doc["plays"] for task in play["tasks"]
               for h, res in task["hosts"].items() if res.get("changed")]
    check(not changed, "tasks that changed: %s" % changed)
    for _, host, res in r.results("Update the cards"):
        check(res["cards"][0]["applied"] == [] and not res["cards"][0]["reset"], "%s: %s" % (host, res))
    check(r.summary["skipped"] == ["card1", "card2", "card3", "card4"] and not r.summary["updated"],
          "summary: %s" % r.summary)
    after = t.digests(cards)
    check(before == after, "card files changed by a run with nothing to do: %s" % t.differing(before, after))


def test(work):
    package = t.make_package(work)
    cards = t.make_cards(work)
    first_run(work, cards, package)
    second_run(work, cards, package)


if __name__ == "__main__":
    sys.exit(t.main(test))
