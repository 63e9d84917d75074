#!/usr/bin/python3
"""The rollout playbook in check mode with --diff, on four new cards.

- the run succeeds and the update task of every host says changed, listing
  the five images it would apply, a firmware reset, and the versions before
  (the new card's) and after (the package's);
- --diff gives for each card its versions before and after as text;
- the summary callback lists every host as one that would be updated;
- every file of every card is byte-identical afterwards (the emulator's own
  files, the request log and lock pages, aside), and every request the run
  added to a card's log is one that only reads.
"""
import os
import sys

sys.dont_write_bytecode = True
import rollout_e2e as t  # noqa: E402
from rollout_e2e import check  # noqa: E402

# Requests that change nothing on a card (the flash window's selection is
# the window register, not the flash; the pre-checks' ruk health reads the
# event log's pointers and its entries through the NVSRAM window, consuming
# none: the card files' digests say so).
READING = {"DRV_VERSION", "GET_INFO", "GET_STATUS", "GET_BACKUP_STATS", "MMAP_FLASH", "SET_FLASH_WINDOW",
           "GET_EVENT_LOG", "MMAP_NVSRAM"}


def log_lines(folder):
    with open(os.path.join(folder, "requests.log")) as f:
        return f.read().splitlines()


def test(work):
    package = t.make_package(work)
    cards = t.make_cards(work)
    before = t.digests(cards)
    logged = {nd: len(log_lines(folder)) for nd, folder in cards.items()}
    r = t.playbook(work, cards, t.rollout_vars(package), "--check", "--diff")
    check(r.status == 0 and r.doc, "the check-mode rollout failed: " + r.explain())
    print("check mode over four cards: %.1f s" % r.seconds)

    updates = r.results("Update the cards")
    check(sorted(h for _, h, _ in updates) == ["card1", "card2", "card3", "card4"],
          "update task ran on %s" % [h for _, h, _ in updates])
    old, new = t.old_versions(), t.package_versions()
    for _, host, res in updates:
        check(res.get("changed") is True, "%s: not reported as changing: %s" % (host, res))
        card = res["cards"][0]
        check(sorted(card["applied"]) == sorted(t.IMAGE_TYPES) and card["reset"],
              "%s: would apply %s, reset %s" % (host, card["applied"], card["reset"]))
        check(all(card["before"][k] == v for k, v in old.items()), "%s: before %s" % (host, card["before"]))
        check(all(card["after"][k] == v for k, v in new.items()), "%s: after %s" % (host, card["after"]))
        diffs = res.get("diff")
        check(isinstance(diffs, list) and len(diffs) == 1, "%s: diff %s" % (host, diffs))
        d = diffs[0]
        check(d["before_header"].startswith(card["node"]), "%s: diff header %s" % (host, d["before_header"]))
        for k in new:
            check("%s: %s\n" % (k, old[k]) in d["before"] and "%s: %s\n" % (k, new[k]) in d["after"],
                  "%s: %s not in the diff:\n%s---\n%s" % (host, k, d["before"], d["after"]))
    check(r.summary["updated"] == ["card1", "card2", "card3", "card4"] and r.summary["check_mode"],
          "summary: %s" % r.summary)
    check("would be updated (4)" in r.stdout, "the printed summary does not say 'would be updated'")

    after = t.digests(cards)
    check(before == after, "card files changed in check mode: %s" % t.differing(before, after))
    for nd, folder in cards.items():
        added = log_lines(folder)[logged[nd]:]
        names = {line.split(" ", 1)[0] for line in added}
        check(added and names <= READING, "%s: check mode sent %s" % (nd, sorted(names - READING)))


if __name__ == "__main__":
    sys.exit(t.main(test))
