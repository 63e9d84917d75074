#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 Ruk card tools maintainers
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: ruk_package
short_description: Bring Ruk cards to a firmware package
version_added: "1.0.0"
description:
  - Reads the cards with C(ruk status --json), plans the update of each card with
    C(ruk plan --json NODE PACKAGE), which writes nothing, and refuses before anything
    is written when a card cannot take the package (busy, does not answer, another
    board revision) or the package file is bad.
  - With I(pre_checks), also refuses a card that is not ready for an update before
    anything is written (see I(pre_checks)).
  - Updates each card that would change with C(ruk update --yes --json NODE PACKAGE),
    checks that it applied what the plan said, resets its firmware with
    C(ruk reset --json NODE) when the new images run only after a reset, and plans again
    to check that the card has every image and the package version. Then reads the card
    again, with its health verdict, for the I(ruk_cards) facts.
  - A card that already has the package is left alone, so a second run changes nothing.
  - The package is read once, into a private copy that only this run sees; the plan, the
    update and the check after it all read that copy, so a file replaced or rewritten
    meanwhile can never make the update apply something other than what was planned.
    The copy is removed at the end.
  - The cards are updated one after the other; the first failure stops the module,
    cards after it are not touched.
options:
  package:
    description:
      - The package file on the host, as made by the package builder.
    type: path
    required: true
  reset:
    description:
      - Reset the firmware after an update when the new images run only after it,
        then check the card.
      - With C(false) the check is skipped where a reset is still due; the result says
        I(reset_pending) and a warning names the cards.
    type: bool
    default: true
  allow_uninterruptible:
    description:
      - A package holding an image whose update must not be interrupted is refused unless
        this is C(true).
      - Only a card that would be updated is refused; one at the package needs no answer.
    type: bool
    default: false
  pre_checks:
    description:
      - Before anything is written, check that each card answers, is not held by another
        program, runs no supercap health check, has valid data and a charged supercap,
        and that C(ruk health) does not find it C(FAILED). The first check some card fails
        fails the module with a message for each such card; nothing is planned or written.
      - The checks run in check mode too; they only read.
    type: bool
    default: false
    version_added: "1.1.0"
extends_documentation_fragment:
  - ruk.cards.tools
attributes:
  check_mode:
    description: Can run in check mode and return what a normal run would change.
    support: full
    details: Reports the plan; runs nothing that writes to a card.
  diff_mode:
    description: Will return details on what has changed (or would change in check mode).
    support: full
    details: The versions of each card before and after.
notes:
  - Run it on the host of the cards. Cards of one host are updated in node order.
  - The programs are C(ruk) of the Ruk card tools; see C(man ruk).
  - In check mode I(after) holds the versions the card will have once the update and
    the reset ran.
author:
  - Ruk card tools maintainers (!UNKNOWN)
"""

EXAMPLES = r"""
- name: Update every card of the host
  ruk.cards.ruk_package:
    package: /srv/ruk/RUK-PKG-2.5.0.pkg
  register: ruk_update

- name: Update one card, reset it later by hand
  ruk.cards.ruk_package:
    package: /srv/ruk/RUK-PKG-2.5.0.pkg
    devices: [/dev/tvruk1]
    reset: false

- name: A package whose boot loader update must not be interrupted
  ruk.cards.ruk_package:
    package: /srv/ruk/RUK-PKG-3.0.0.pkg
    allow_uninterruptible: true

- name: Update only cards that are ready for it, then check them
  ruk.cards.ruk_package:
    package: /srv/ruk/RUK-PKG-2.5.0.pkg
    pre_checks: true

- name: Every card answers, its data valid, after the update
  ansible.builtin.assert:
    that: item.up and item.health.data_valid
  loop: "{{ ansible_facts.ruk_cards }}"
  loop_control:
    label: "{{ item.node }}"
"""

RETURN = r"""
changed:
  description: Some card was updated or reset (in check mode, would be).
  returned: always
  type: bool
package:
  description: The package as planned.
  returned: when the package was read
  type: dict
  contains:
    file:
      description: The package file.
      type: str
    sha256:
      description: SHA-256 of the package bytes that were planned and applied.
      type: str
    version:
      description: The package version.
      type: str
      sample: RUK-PKG 2.5.0
    interruptible:
      description: False when an image must not be interrupted.
      type: bool
    boards:
      description: Board revisions the package supports.
      type: list
      elements: str
      sample: ["3.0", "3.2"]
    images:
      description: The images, each with type and version.
      type: list
      elements: dict
      sample: [{"type": "firmware", "version": "RUK-FW 2.5.0"}]
reset_pending:
  description: Some card runs its new images only after a firmware reset not done (reset false).
  returned: always
  type: bool
cards:
  description: One entry per card.
  returned: when the cards were planned
  type: list
  elements: dict
  contains:
    node:
      description: The card's node.
      type: str
    serial:
      description: The card's serial number.
      type: str
    changed:
      description: The card was updated or reset (check mode, would be).
      type: bool
    applied:
      description: Types of the images the update wrote (check mode, would write).
      type: list
      elements: str
      sample: [bootloader, firmware]
    before:
      description: The card's versions before, keys as in the ruk_cards facts.
      type: dict
    after:
      description: The card's versions after (check mode, as they will be).
      type: dict
    reset:
      description: The firmware was reset (check mode, would be).
      type: bool
    reset_pending:
      description: The new images run only after a firmware reset not done.
      type: bool
    plan:
      description: The card of C(ruk plan --json), made before anything was written.
      type: dict
ansible_facts:
  description: The facts set.
  returned: when the module ends well
  type: dict
  contains:
    ruk_cards:
      description:
        - The cards read again once the module is done with them, with their health
          verdicts; the entries of C(ruk.cards.ruk_card_facts). In check mode, as they are.
      type: list
      elements: dict
diff:
  description: Before and after versions of each card, with --diff.
  returned: with --diff
  type: list
  elements: dict
"""


import errno
import hashlib
import os
import shutil
import stat
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.ruk.cards.plugins.module_utils.ruk_tools import (
    UNTOUCHED, VERSION_KEYS, RukToolError, RukTools, card_facts, check_given_options, tool_words,
    version_text)

# The boot loader and the package version live in the firmware record and show
# at once; the other images run (and are reported) after a firmware reset.
AT_ONCE = ("bootloader",)

# The pre-checks, in order: (what fails a card, its message). The first check
# some card fails stops the module, naming each card that fails it.
PRE_CHECKS = (
    (lambda c: not c["up"], lambda c: "%s does not answer: %s" % (c["node"], c["error"])),
    (lambda c: c["busy"],
     lambda c: "%s is held by another program (an update or a diagnosis runs)" % c["node"]),
    (lambda c: c["health"]["health_check_running"],
     lambda c: "%s runs a supercap health check; update after it" % c["node"]),
    (lambda c: not c["health"]["data_valid"],
     lambda c: "%s: the data in the card's memory is not valid" % c["node"]),
    (lambda c: c["health"]["supercap_state"] != "charged",
     lambda c: "%s: supercap %s, not charged" % (c["node"], c["health"]["supercap_state"])),
)


def read_package(path):
    """(bytes, None), or (None, why path cannot be used as a package)."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    except (IOError, OSError) as e:
        if e.errno == errno.ENOENT:
            return None, "package file %s does not exist" % path
        return None, "package file %s cannot be read: %s" % (path, e.strerror or e)
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return None, "package file %s is not a file" % path
        chunks = []
        while True:
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                return b"".join(chunks), None
            chunks.append(chunk)
    except (IOError, OSError) as e:
        return None, "package file %s cannot be read: %s" % (path, e.strerror or e)
    finally:
        os.close(fd)


def private_copy(folder, data):
    """The package's bytes in a new file of folder (a private one), readable by its owner only."""
    copy = os.path.join(folder, "package.pkg")
    fd = os.open(copy, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o400)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
    finally:
        os.close(fd)
    return copy


def pre_check_problems(facts, health_of):
    """[message] of the first pre-check some card fails; empty when every card passes.

    health_of() gives {node: ruk health's entry}, asked only once the cards
    answer and are free (it would wait for a held card's lock again).
    """
    for failing, message in PRE_CHECKS:
        problems = [message(c) for c in facts if failing(c)]
        if problems:
            return problems
    verdicts = health_of()
    problems = []
    for c in facts:
        entry = verdicts.get(c["node"]) or {}
        if entry.get("verdict") == "FAILED":
            reasons = [r.get("message") for r in entry.get("reasons") or [] if r.get("severity") == "failed"]
            problems.append("%s: health FAILED: %s" % (c["node"], "; ".join(reasons) or "no reason given"))
        elif entry.get("verdict") not in ("PASSED", "WARNING"):
            problems.append("%s: ruk health gave no verdict" % c["node"])
    return problems


def on_card(node, words):
    """words about a card, naming it once."""
    return words if words.startswith(node) else "%s: %s" % (node, words)


def incompatible(card, package):
    """None, or why the card's board cannot take the package."""
    if card.get("compatible"):
        return None
    return "%s: package %s is not for this card: board revision %s; the package supports %s" % (
        card.get("node"), package.get("version"), card.get("boardRevision") or "unknown",
        ", ".join(package.get("boards") or []) or "no board")


def actions(card, action):
    return [i.get("type") for i in card.get("images") or [] if i.get("action") == action]


def at_package(card):
    """Whether the plan finds the card at the package: the list of what is not."""
    off = ["%s %s (card %s, %s)" % (i.get("type"), i.get("version"), i.get("card"), i.get("action"))
           for i in card.get("images") or [] if i.get("action") != "current"]
    pkg = card.get("package") or {}
    if pkg.get("card") != pkg.get("package"):
        off.append("package %s (card %s)" % (pkg.get("package"), pkg.get("card") or "none"))
    if card.get("recordRepair"):
        off.append("a firmware record copy to repair")
    return off


def versions_text(versions):
    return "".join("%s: %s\n" % (pair[0], versions.get(pair[0])) for pair in VERSION_KEYS)


def expected_versions(before, plan_card):
    after = dict(before)
    for image in plan_card.get("images") or []:
        after[image.get("type")] = version_text(image.get("version"))
    pkg = (plan_card.get("package") or {}).get("package")
    if pkg is not None:
        after["package"] = version_text(pkg)
    return after


class Rollout:
    def __init__(self, module, tools, package, name):
        self.module = module
        self.tools = tools
        self.package = package  # the private copy every program reads
        self.name = name  # the file as the task named it
        self.p = module.params
        self.results = []
        self.plan_package = None  # the plan's package, once read
        self.read_after = {}  # node: the card's facts, read once the module is done with it

    def result(self, **extra):
        res = dict(changed=any(c["changed"] for c in self.results), cards=self.results,
                   reset_pending=any(c["reset_pending"] for c in self.results), **extra)
        if self.plan_package is not None:
            res["package"] = self.plan_package
        if self.module._diff:
            res["diff"] = [dict(before_header="%s %s" % (c["node"], c["serial"]),
                                after_header="%s %s" % (c["node"], c["serial"]),
                                before=versions_text(c["before"]), after=versions_text(c["after"]))
                           for c in self.results if c["before"] != c["after"] or c["changed"]]
        return res

    def fail(self, msg, **extra):
        self.module.fail_json(msg=msg, **self.result(**extra))

    def ruk(self, args, what):
        """ruk --json ARGS, the package copy named as the task named it in messages."""
        return self.tools.ruk(args, what, renames=[(self.package, self.name)])

    def plan(self, node, what="planning %s"):
        """ruk plan's document for the card: {package, card}."""
        doc, run = self.ruk(["plan", node, self.package], what % self.name)
        if not isinstance(doc.get("package"), dict) or not isinstance(doc.get("card"), dict):
            raise RukToolError("%s gave no plan" % (what % self.name), *run)
        doc["card"].setdefault("node", node)
        return doc

    def versions_now(self, node, otherwise):
        """The card's versions after a failure; a card that cannot be read then keeps otherwise."""
        try:
            return dict((c["node"], c["versions"]) for c in map(card_facts, self.tools.status([node]))) \
                .get(node, otherwise)
        except RukToolError:
            return otherwise

    def read_again(self, node):
        """The card's facts once the module is done with it: its versions after."""
        facts = self.tools.facts([node])
        for card in facts:
            self.read_after[card["node"]] = card
        if node not in self.read_after:
            raise RukToolError("%s: not in ruk status once updated" % node)
        return self.read_after[node]["versions"]

    def fail_run(self, entry, before, msg, run, **extra):
        """Fails after a program that may have written to the card: its versions now in the result."""
        entry["after"] = self.versions_now(entry["node"], before)
        cmd, rc, out, err = run
        self.fail(msg, cmd=cmd, rc=rc, stdout=out, stderr=err, **extra)

    def update(self, card, package, before):
        node = card["node"]
        entry = dict(node=node, serial=card.get("serial", ""), changed=False, applied=[],
                     before=before, after=before, reset=False, reset_pending=False, plan=card)
        applied = actions(card, "apply")
        pending = actions(card, "reset_pending")
        writes = card.get("changes", 0) > 0 or bool(card.get("recordRepair"))
        if not writes and not (pending and self.p["reset"]):
            entry["reset_pending"] = bool(pending)
            pkg = card.get("package") or {}
            if pending:
                self.module.warn("%s: the firmware runs the package's images only after a reset "
                                 "(ruk reset %s)" % (node, node))
            elif pkg.get("card") != pkg.get("package"):
                # ruk update writes nothing, the package version included, when every image is current.
                self.module.warn("%s: every image of package %s is on the card, which records package %s; "
                                 "the update has nothing to write, so that stays"
                                 % (node, pkg.get("package"), pkg.get("card") or "none"))
            self.results.append(entry)
            return
        if self.module.check_mode:
            needs_reset = bool(pending or set(applied) - set(AT_ONCE))
            entry.update(changed=True, applied=applied, after=expected_versions(before, card),
                         reset=self.p["reset"] and needs_reset,
                         reset_pending=not self.p["reset"] and needs_reset)
            self.results.append(entry)
            return

        self.results.append(entry)
        # ruk update says whether its firmware waits for a reset; else the plan says what does.
        waits = bool(pending)
        if writes:
            waits = self.write(entry, card, before, applied)
        left = {} if waits and self.p["reset"] else self.plan(node, "planning %s again after the update")["card"]
        if (waits or at_package(left)) and self.p["reset"]:
            # Reset apart from the update, once its count matched the plan.
            entry["changed"] = True
            try:
                self.ruk(["reset", node], "%s: firmware reset failed" % node)
            except RukToolError as e:
                self.fail_run(entry, before, e.msg, (e.cmd, e.rc, e.stdout, e.stderr))
            entry["reset"] = True
            left = self.plan(node, "planning %s again after the reset")["card"]
        entry["after"] = self.read_again(node)
        off = at_package(left)
        if off and not self.p["reset"]:
            entry["reset_pending"] = True
            self.module.warn("%s: reset the firmware (ruk reset %s) to run the new images and "
                             "check the card again; not yet at the package: %s"
                             % (node, node, "; ".join(off)))
        elif off:
            self.fail("%s: after the update the card is not at package %s: %s"
                      % (node, package.get("version"), "; ".join(off)), verify=left)

    def write(self, entry, card, before, applied):
        """ruk update on the card; fails unless it applied what the plan said.

        Whether firmware written waits for a reset, as ruk update says.
        """
        node = card["node"]
        try:
            doc, run = self.ruk(["update", "--yes", node, self.package], "%s: update failed" % node)
        except RukToolError as e:
            entry["changed"] = e.code not in UNTOUCHED
            self.fail_run(entry, before, e.msg, (e.cmd, e.rc, e.stdout, e.stderr))
        error = doc.get("error")
        if error is not None or not isinstance(doc.get("result"), dict):
            code = error.get("code") if isinstance(error, dict) else None
            entry["changed"] = code not in UNTOUCHED
            words = (error.get("message") if isinstance(error, dict) else None) or "no result"
            # The library's own account of what failed goes to standard error.
            said = [line for line in tool_words("", run[3]).split("; ") if line != "no message" and line not in words]
            words = "; ".join([words] + said).replace(self.package, self.name)
            self.fail_run(entry, before, "%s: update failed: %s" % (node, words), run)
        entry["changed"] = True
        done = doc["result"].get("applied")
        done = [i.get("type") if isinstance(i, dict) else i for i in done] if isinstance(done, list) else []
        entry["applied"] = done
        if sorted(done) != sorted(applied):
            # The card changed since it was planned: what a reset would start is
            # nobody's plan, so it is not reset.
            self.fail_run(entry, before,
                          "%s: ruk update applied %d images (%s), the plan had %d (%s); the card changed "
                          "since it was planned and was not reset: plan and update it again"
                          % (node, len(done), ", ".join(done) or "none", len(applied),
                             ", ".join(applied) or "none"), run)
        return bool(doc["result"].get("resetPending"))

    def post_facts(self, nodes):
        """The ruk_cards facts as read after: cards the module did not read again, read now."""
        rest = [n for n in nodes if n not in self.read_after]
        if rest:
            for card in self.tools.facts(rest):
                self.read_after[card["node"]] = card
        return [self.read_after[n] for n in nodes if n in self.read_after]


def main():
    module = AnsibleModule(
        argument_spec=dict(
            package=dict(type="path", required=True),
            devices=dict(type="list", elements="str"),
            reset=dict(type="bool", default=True),
            allow_uninterruptible=dict(type="bool", default=False),
            pre_checks=dict(type="bool", default=False),
            bin_dir=dict(type="path"),
        ),
        supports_check_mode=True,
    )
    check_given_options(module, [("package", "file"), ("devices", "nodes"), ("reset", "flag"),
                                 ("allow_uninterruptible", "flag"), ("pre_checks", "flag"),
                                 ("bin_dir", "folder")])
    name = module.params["package"]
    data, problem = read_package(name)
    if problem:
        module.fail_json(msg=problem, changed=False)
    folder = private = None
    try:
        try:
            folder = tempfile.mkdtemp(prefix="ruk_package-", dir=module.tmpdir)
            private = private_copy(folder, data)
        except (IOError, OSError) as e:
            module.fail_json(msg="package file %s cannot be copied for the update: %s" % (name, e.strerror or e),
                             changed=False)
        update(module, name, private, hashlib.sha256(data).hexdigest())
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)


def update(module, name, package, digest):
    """Plans and updates with package, the private copy of the file the task named."""
    tools = RukTools(module, module.params["bin_dir"])
    run = Rollout(module, tools, package, name)
    try:
        read = tools.status(module.params["devices"])
        if not read:
            module.fail_json(msg="no Ruk card found on the host", changed=False)
        nodes = [c.get("node") for c in read]
        if module.params["pre_checks"]:
            problems = pre_check_problems([card_facts(c) for c in read], lambda: tools.health(nodes))
            if problems:
                module.fail_json(msg="; ".join(problems), changed=False)
        # Every card planned before any is written: one that cannot take the package stops them all.
        plans, problems = [], []
        for node in nodes:
            try:
                doc = run.plan(node)
            except RukToolError as e:
                if e.code is None:
                    raise
                # A card that cannot be planned, or the package refused, in ruk's words.
                problems.append(on_card(node, e.words))
                continue
            if run.plan_package is None:
                run.plan_package = dict(doc["package"], file=name, sha256=digest)
            plans.append(doc["card"])
            problem = incompatible(doc["card"], doc["package"])
            if problem:
                problems.append(problem)
        extra = dict(changed=False, plan=dict(cards=plans))
        if run.plan_package is not None:
            extra["package"] = run.plan_package
        if problems:
            module.fail_json(msg="; ".join(sorted(set(problems), key=problems.index)), **extra)
        changing = [c for c in plans if c.get("changes", 0) > 0 or c.get("recordRepair")]
        if changing and not run.plan_package.get("interruptible", True) \
                and not module.params["allow_uninterruptible"]:
            module.fail_json(msg="package %s holds an image whose update must not be interrupted; "
                                 "set allow_uninterruptible to update %s with it"
                                 % (run.plan_package.get("version"), ", ".join(c["node"] for c in changing)),
                             **extra)
        before = dict((c["node"], c["versions"]) for c in map(card_facts, read))
        for card in plans:
            run.update(card, run.plan_package, before.get(card["node"], {}))
        facts = dict(ruk_cards=run.post_facts(nodes))
    except RukToolError as e:
        run.fail(e.msg, **e.details())
    module.exit_json(ansible_facts=facts, **run.result())


if __name__ == "__main__":
    main()
