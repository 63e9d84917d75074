#!/usr/bin/python3
"""A flash fault in the second batch stops the rollout; run again once cleared.

Hosts card1..card4 in batches 1, 1, 2; card2's flash chip times out on a
byte program late in the update (`ruksim flash DIR fault program-timeout
5496`): inside the firmware record's copy 0, after the new firmware is in
its slot and copy 1 names it, so the card is left as a power cut in the
middle of the record leaves it:

- the run fails; card1 (the canary) was updated; card2's update task failed
  with ruk update's message and the library's own account of the failure
  (ruk's standard error); the hosts of the third batch never ran a task
  (no play for them in the JSON callback) and every file of their card
  folders, request log included, is byte-identical to before;
- the summary callback says card1 updated, card2 failed in the update task
  with the tool's message (its card partly updated), card3 and card4 not
  reached.

With the fault cleared the same run completes: card1 skipped (already at
the package), card2, card3 and card4 updated, every card at the package's
versions as the exporter reads them; card2's plan found the record copy to
repair and its firmware already written, waiting for the reset, so the
update repaired the record rather than writing the firmware again.

On four other cards in batches 1, 3 with the fault on card3: card2 and
card4 update beside it in the same task, then the failure stops the batch;
the summary lists them as stopped after their update, before their
post-checks, and their cards are at the package.
"""
import os
import sys

sys.dont_write_bytecode = True
import rollout_e2e as t  # noqa: E402
from rollout_e2e import check, e2e  # noqa: E402

TOOL_MESSAGE = "Update failed, Cannot continue."
# The byte program inside the firmware record's copy 0 (see above).
FAULT = ["program-timeout", "5496"]


def stopped_batch(work, package):
    cards = t.make_cards(work, prefix="other")
    e2e.ruksim(work, "flash", cards["/dev/tvruk3"], "fault", "program-timeout", "1")
    r = t.playbook(work, cards, t.rollout_vars(package, [1, 3]))
    check(r.status != 0 and r.doc, "the rollout with a flash fault did not fail: " + r.explain())
    print("stopped batch: %.1f s" % r.seconds)
    s = r.summary
    after_update = "after updating its cards, before its post-checks"
    check(s["updated"] == ["card1"] and [f["host"] for f in s["failed"]] == ["card3"]
          and s["stopped"] == [{"host": "card2", "note": after_update}, {"host": "card4", "note": after_update}]
          and not s["not_reached"], "summary: %s" % s)
    check("card2: stopped " + after_update in r.stdout, "the printed summary does not explain card2")
    versions = t.card_versions(work, cards)
    for nd in ("/dev/tvruk2", "/dev/tvruk4"):
        check(versions[nd] == t.package_versions(), "%s updated beside the failure: %s" % (nd, versions[nd]))


def test(work):
    package = t.make_package(work)
    stopped_batch(work, package)
    cards = t.make_cards(work)
    e2e.ruksim(work, "flash", cards["/dev/tvruk2"], "fault", *FAULT)
    late = {nd: cards[nd] for nd in ("/dev/tvruk3", "/dev/tvruk4")}
    before = t.digests(late, whole=True)

    r = t.playbook(work, cards, t.rollout_vars(package))
    check(r.status != 0 and r.doc, "the rollout with a flash fault did not fail: " + r.explain())
    print("stopped rollout: %.1f s" % r.seconds)
    check(r.batches() == [["card1"], ["card2"]], "plays per batch: %s" % r.batches())
    updates = {h: res for _, h, res in r.results("Update the cards")}
    check(sorted(updates) == ["card1", "card2"], "update task ran on %s" % sorted(updates))
    check(updates["card1"].get("changed") and not updates["card1"].get("failed"), "card1: %s" % updates["card1"])
    bad = updates["card2"]
    check(bad.get("failed") and TOOL_MESSAGE in bad.get("msg", "") and bad["msg"].startswith("/dev/tvruk2: "),
          "card2's failure does not carry the tool's message: %s" % bad)
    check(bad["cards"][0]["changed"] and bad["cards"][0]["node"] == "/dev/tvruk2", "card2: %s" % bad["cards"])

    s = r.summary
    check(s["updated"] == ["card1"] and s["not_reached"] == ["card3", "card4"] and not s["skipped"]
          and not s["stopped"], "summary: %s" % s)
    check(len(s["failed"]) == 1 and s["failed"][0]["host"] == "card2"
          and s["failed"][0]["task"] == "Update the cards" and TOOL_MESSAGE in s["failed"][0]["msg"]
          and s["failed"][0]["note"] == "its cards partly updated",
          "summary of the failure: %s" % s["failed"])
    after = t.digests(late, whole=True)
    check(before == after, "cards of the batch never reached were touched: %s" % t.differing(before, after))

    e2e.ruksim(work, "flash", cards["/dev/tvruk2"], "fault", "--clear")
    r = t.playbook(work, cards, t.rollout_vars(package))
    check(r.status == 0, "the rollout after the fault was cleared failed: " + r.explain())
    print("rollout again: %.1f s" % r.seconds)
    check(r.summary["skipped"] == ["card1"] and r.summary["updated"] == ["card2", "card3", "card4"],
          "summary of the second run: %s" % r.summary)
    repaired = {h: res for _, h, res in r.results("Update the cards")}["card2"]["cards"][0]
    actions = {i["type"]: i["action"] for i in repaired["plan"]["images"]}
    check(repaired["plan"]["recordRepair"] and actions["firmware"] == "reset_pending"
          and actions["bootloader"] == "current" and repaired["reset"],
          "card2's second update was not the repair of a cut record: %s" % repaired["plan"])
    versions = t.card_versions(work, cards)
    for nd in cards:
        check(versions[nd] == t.package_versions(), "%s after the second rollout: %s" % (nd, versions[nd]))


if __name__ == "__main__":
    sys.exit(t.main(test))
