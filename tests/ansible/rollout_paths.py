#!/usr/bin/python3
"""ruk_package applies the file it was given, and refuses options it cannot use.

The file given is the file applied, one row each on a new card (host card1,
/dev/tvruk1), with a decoy package (other versions) where a wrong reading
of the name or a later look at the file would find it:

- a package path holding '=' (rel=2/new.pkg, the decoy at rel), by the
  module and by the rollout playbook (with a blank in the name too);
- the file replaced by the decoy while the module runs: the card's first
  request (the module's first reading, before its plan) is held (`ruksim
  hold`), the file is replaced, the request released. The plan, the update
  and the check after it all read the copy the module made when it
  started, so the card ends at the package as it was given, and the
  result's digest is that of the bytes given, not the decoy's.

Each ends with the card at the package's versions (never the decoy's), the
result naming the file as given.

Options given null or of the wrong type, one row each (ruk_package and
ruk_card_facts): the module fails with a message naming the option (never a
Python traceback), nothing runs that touches the card, and every file of the
card folder, request log included, is as it was. Where AnsibleModule
itself refuses a value (a text that is no boolean, a mapping for a list), its
own message stands.
"""
import hashlib
import json
import os
import shutil
import sys
import threading

sys.dont_write_bytecode = True
import rollout_e2e as t  # noqa: E402
from rollout_e2e import check, e2e  # noqa: E402

NODE = "/dev/tvruk1"
DECOY_VERSION = "RUK-PKG 9.9.9"


def run_module(work, cards, name, args):
    """ansible -m NAME on card1: (status, card1's result)."""
    r = t.ansible(work, cards, os.environ["ANSIBLE_ADHOC"],
                  ["card1", "-i", t.write_inventory(work, cards), "-m", name, "-a", json.dumps(args)],
                  timeout=600)
    check(r.doc, "no JSON from ansible: " + r.explain())
    res = [h["card1"] for p in r.doc["plays"] for task in p["tasks"] for h in [task["hosts"]]]
    check(len(res) == 1, "results: %s" % res)
    return r.status, res[0]


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_at_package(work, cards, what):
    now = t.card_versions(work, cards)[NODE]
    check(now == t.package_versions(), "%s: the card is not at the package given: %s" % (what, now))


def check_applied(work, cards, res, path, digest, what):
    check(res.get("changed") and not res.get("failed"), "%s: %s" % (what, res))
    pkg = res.get("package") or {}
    check(pkg.get("file") == path and pkg.get("sha256") == digest and pkg.get("version") == t.PACKAGE_VERSION,
          "%s: the result's package %s, %s expected with digest %s" % (what, pkg, path, digest))
    check_at_package(work, cards, what)


def named_with_equals(work, package, decoy):
    folder = os.path.join(work, "rel=2")
    os.makedirs(folder)
    named = os.path.join(folder, "new.pkg")
    shutil.copy(package, named)
    shutil.copy(decoy, os.path.join(work, "rel"))
    cards = t.make_cards(work, 1, prefix="equals")
    status, res = run_module(work, cards, "ruk.cards.ruk_package", {"package": named, "devices": [NODE]})
    check(status == 0, "module, '=' in the name: %s" % res)
    check_applied(work, cards, res, named, sha256(package), "module, '=' in the name")
    print("module, '=' in the name: %s" % named)

    blank = os.path.join(folder, "new pkg.pkg")
    shutil.copy(package, blank)
    cards = t.make_cards(work, 1, prefix="playbook")
    r = t.playbook(work, cards, {"ruk_package_file": blank, "ruk_rollout_batches": [1]})
    check(r.status == 0 and r.summary and r.summary["updated"] == ["card1"], "playbook: " + r.explain())
    check_at_package(work, cards, "playbook, '=' and a blank in the name")
    print("playbook, '=' and a blank in the name: %s" % blank)


def replaced_while_running(work, package, decoy):
    given = os.path.join(work, "moving.pkg")
    shutil.copy(package, given)
    digest = sha256(given)
    cards = t.make_cards(work, 1, prefix="moving")
    folder = cards[NODE]
    # The module's first request to the card waits until the file is replaced.
    e2e.ruksim(work, "hold", folder, "GET_INFO")
    out = []
    runner = threading.Thread(target=lambda: out.append(
        run_module(work, cards, "ruk.cards.ruk_package", {"package": given, "devices": [NODE]})))
    runner.start()
    try:
        e2e.run(["ruksim", "hold", folder, "wait", "120"], work, timeout=180)
        shutil.copy(decoy, given + ".new")
        os.rename(given + ".new", given)
    finally:
        e2e.ruksim(work, "hold", folder, "release")
        runner.join(600)
    check(out, "the module did not end")
    status, res = out[0]
    check(status == 0, "file replaced while the module runs: %s" % res)
    check_applied(work, cards, res, given, digest, "file replaced while the module runs")
    check(sha256(given) != digest, "the file was not replaced")
    print("file replaced while the module runs: applied the bytes given (%s...)" % digest[:12])


# (module, options besides devices, words of the message)
OPTION_ROWS = [
    ("ruk_package", {"package": None}, "option package needs a file path, not null"),
    ("ruk_package", {"package": []}, "option package needs a file path, not a list"),
    ("ruk_package", {"package": {"file": "x.pkg"}}, "option package needs a file path, not a mapping"),
    ("ruk_package", {"package": 5}, "option package needs a file path, not a number"),
    ("ruk_package", {"package": ""}, "option package needs a file path, not an empty text"),
    ("ruk_package", {"package": "PKG", "reset": None}, "option reset needs true or false, not null"),
    ("ruk_package", {"package": "PKG", "reset": "maybe"}, "argument 'reset' is of type"),
    ("ruk_package", {"package": "PKG", "reset": [True]}, "argument 'reset' is of type"),
    ("ruk_package", {"package": "PKG", "allow_uninterruptible": None},
     "option allow_uninterruptible needs true or false, not null"),
    ("ruk_package", {"package": "PKG", "devices": [None]}, "option devices needs card nodes (paths), not null"),
    ("ruk_package", {"package": "PKG", "devices": [{"node": NODE}]},
     "option devices needs card nodes (paths), not a mapping"),
    ("ruk_package", {"package": "PKG", "devices": 5}, "option devices needs a list of card nodes, not a number"),
    ("ruk_package", {"package": "PKG", "devices": ""}, "option devices needs a list of card nodes, not an empty text"),
    ("ruk_package", {"package": "PKG", "bin_dir": 5}, "option bin_dir needs a folder path, not a number"),
    ("ruk_package", {"package": "PKG", "bin_dir": []}, "option bin_dir needs a folder path, not a list"),
    ("ruk_card_facts", {"devices": [None]}, "option devices needs card nodes (paths), not null"),
    ("ruk_card_facts", {"devices": {"a": NODE}}, "argument 'devices' is of type <class 'dict'>"),
    ("ruk_card_facts", {"bin_dir": {"a": 1}}, "option bin_dir needs a folder path, not a mapping"),
]


def bad_options(work, package):
    cards = t.make_cards(work, 1, prefix="options")
    for name, options, words in OPTION_ROWS:
        args = {"devices": [NODE]}
        args.update((k, package if v == "PKG" else v) for k, v in options.items())
        before = t.digests(cards, True)
        status, res = run_module(work, cards, "ruk.cards." + name, args)
        msg = res.get("msg", "")
        what = "%s %s" % (name, json.dumps(options))
        check(status != 0 and res.get("failed") and not res.get("changed"), "%s: %s" % (what, res))
        check("Traceback" not in json.dumps(res) and "MODULE FAILURE" not in msg, "%s: a traceback: %s" % (what, res))
        check(words in msg, "%s: %r not in the message %r" % (what, words, msg))
        check(before == t.digests(cards, True), "%s: card files changed: %s"
              % (what, t.differing(before, t.digests(cards, True))))
        print("%-60s %s" % (what, msg))


def test(work):
    package = t.make_package(work)
    decoy = t.make_package(work, "decoy.pkg", version=DECOY_VERSION)
    named_with_equals(work, package, decoy)
    replaced_while_running(work, package, decoy)
    bad_options(work, package)


if __name__ == "__main__":
    sys.exit(t.main(test))
