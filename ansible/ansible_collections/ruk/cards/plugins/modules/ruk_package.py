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
  - Plans the update of each card with C(ruk_exporter --plan), which writes nothing,
    and refuses before anything is written when a card cannot take the package
    (busy, does not answer, another board revision) or the package file is bad.
  - Updates each card that would change with C(rukctl NODE update pkg=PACKAGE), resets
    its firmware with C(rukctl NODE reset) when the new images run only after a reset,
    and plans again to check that the card has every image and the package version.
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
      - A package holding an image whose update must not be interrupted (C(rukctl) asks
        before it) is refused unless this is C(true); then the question is answered yes.
      - Only a card that would be updated is refused; one at the package needs no answer.
    type: bool
    default: false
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
      description: The card's entry of the plan made before anything was written.
      type: dict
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
    BUSY_TEXT, VERSION_KEYS, RukToolError, RukTools, card_facts, check_given_options, tool_words,
    version_text)

NOT_COMPATIBLE = "Package not compatible with the device. Update Incomplete."
# The boot loader and the package version live in the firmware record and show
# at once; the other images run (and are reported) after a firmware reset.
AT_ONCE = ("bootloader",)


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


def plan_problem(card, package):
    """None, or why the card cannot take the package, in the tools' words."""
    node = card.get("node")
    if not card.get("planned"):
        if card.get("busy"):
            return "%s: %s" % (node, card.get("error") or BUSY_TEXT)
        return "%s: %s" % (node, card.get("error") or "could not be planned")
    if not card.get("compatible"):
        return "%s: %s Board revision %s; the package supports %s." % (
            node, NOT_COMPATIBLE, card.get("boardRevision") or "unknown",
            ", ".join(package.get("boards") or []) or "no board")
    return None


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

    def words(self, out, err):
        """What a program said, the package named as the task named it."""
        return tool_words(out, err).replace(self.package, self.name)

    def fail(self, msg, **extra):
        self.module.fail_json(msg=msg, **self.result(**extra))

    def versions(self, nodes):
        return dict((c["node"], c["versions"]) for c in map(card_facts, self.tools.read_cards(nodes)))

    def versions_now(self, node, otherwise):
        """The card's versions after a failure; a card that cannot be read then keeps otherwise."""
        try:
            return self.versions([node]).get(node, otherwise)
        except RukToolError:
            return otherwise

    def update(self, card, plan_doc, before):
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
                                 "(rukctl %s reset)" % (node, node))
            elif pkg.get("card") != pkg.get("package"):
                # rukctl writes nothing, the package version included, when every image is current.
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
        if writes:
            answer = "y\n" if self.p["allow_uninterruptible"] else "n\n"
            cmd, rc, out, err = self.tools.run("rukctl", [node, "update", "pkg=" + self.package], answer)
            entry["changed"] = True
            if rc == 255 or rc < 0:
                entry["after"] = self.versions_now(node, before)
                self.fail("%s: update failed: %s" % (node, self.words(out, err)),
                          cmd=cmd, rc=rc, stdout=out, stderr=err)
            entry["applied"] = applied
            if rc != len(applied):
                # The card changed since it was planned: what a reset would start is
                # nobody's plan.
                entry["after"] = self.versions_now(node, before)
                self.fail("%s: rukctl applied %d images, the plan had %d (%s); the card changed "
                          "since it was planned and was not reset: plan and update it again"
                          % (node, rc, len(applied), ", ".join(applied) or "none"),
                          cmd=cmd, rc=rc, stdout=out, stderr=err)
        left = self.replan(node)
        if at_package(left) and self.p["reset"]:
            cmd, rc, out, err = self.tools.run("rukctl", [node, "reset"])
            entry["changed"] = True
            if rc != 0:
                entry["after"] = self.versions_now(node, before)
                self.fail("%s: firmware reset failed: %s" % (node, self.words(out, err)),
                          cmd=cmd, rc=rc, stdout=out, stderr=err)
            entry["reset"] = True
            left = self.replan(node)
        entry["after"] = self.versions([node])[node]
        off = at_package(left)
        if off and not self.p["reset"]:
            entry["reset_pending"] = True
            self.module.warn("%s: reset the firmware (rukctl %s reset) to run the new images and "
                             "check the card again; not yet at the package: %s"
                             % (node, node, "; ".join(off)))
        elif off:
            self.fail("%s: after the update the card is not at package %s: %s"
                      % (node, plan_doc["package"].get("version"), "; ".join(off)), verify=left)

    def replan(self, node):
        doc = self.tools.plan(self.package, [node], self.name)
        for card in doc["cards"]:
            if card.get("node") == node:
                problem = plan_problem(card, doc["package"])
                if problem:
                    raise RukToolError("after the update: " + problem)
                return card
        raise RukToolError("%s: not in the plan made after the update" % node)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            package=dict(type="path", required=True),
            devices=dict(type="list", elements="str"),
            reset=dict(type="bool", default=True),
            allow_uninterruptible=dict(type="bool", default=False),
            bin_dir=dict(type="path"),
        ),
        supports_check_mode=True,
    )
    check_given_options(module, [("package", "file"), ("devices", "nodes"), ("reset", "flag"),
                                 ("allow_uninterruptible", "flag"), ("bin_dir", "folder")])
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
        plan = tools.plan(package, module.params["devices"], name)
        plan["package"].update(file=name, sha256=digest)
        run.plan_package = plan["package"]
        cards = plan["cards"]
        if not cards:
            module.fail_json(msg="no Ruk card found on the host", changed=False, package=plan["package"])
        problems = [p for p in (plan_problem(c, plan["package"]) for c in cards) if p]
        if problems:
            module.fail_json(msg="; ".join(problems), changed=False, package=plan["package"], plan=plan)
        changing = [c for c in cards if c.get("changes", 0) > 0 or c.get("recordRepair")]
        if changing and not plan["package"].get("interruptible", True) \
                and not module.params["allow_uninterruptible"]:
            module.fail_json(msg="package %s holds an image whose update must not be interrupted; "
                                 "set allow_uninterruptible to update %s with it"
                                 % (plan["package"].get("version"), ", ".join(c["node"] for c in changing)),
                             changed=False, package=plan["package"], plan=plan)
        before = run.versions([c["node"] for c in cards])
        for card in cards:
            run.update(card, plan, before.get(card["node"], {}))
    except RukToolError as e:
        run.fail(e.msg, **e.details())
    module.exit_json(**run.result())


if __name__ == "__main__":
    main()
