# -*- coding: utf-8 -*-
# Copyright: 2026 Ruk card tools maintainers
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
name: rollout_summary
type: aggregate
short_description: Which hosts a package rollout updated, skipped, failed or never reached
version_added: "1.0.0"
description:
  - At the end of the run prints, for the hosts of the plays, which were updated (a
    C(ruk.cards.ruk_package) task changed a card), skipped (it ran and changed nothing),
    failed (with the failing task and its message), stopped (another host's failure
    stopped their batch; said when that came after their update, before their
    post-checks) and not reached (never ran a task, as the hosts of the batches after
    a failed one).
  - The summary comes from the end-of-run statistics, so it is printed also when
    C(max_fail_percentage) stops a serial play early.
  - In check mode the updated hosts are the ones that would be updated.
  - Enable it with C(ANSIBLE_CALLBACKS_ENABLED=ruk.cards.rollout_summary), or
    C(callbacks_enabled) in C([defaults]) of ansible.cfg.
requirements:
  - enabled in the configuration
options:
  json_file:
    description:
      - Also write the summary as one JSON document into this file, for a program that
        runs the rollout. Keys C(updated), C(skipped) and C(not_reached) hold host
        names; C(failed) a list of objects with C(host), C(task), C(msg) and C(note)
        (null, or whether its cards were updated, partly or whole, before the
        failure); C(stopped) a list of objects with C(host) and C(note) (null, or
        that it was stopped after its update, before its post-checks); C(check_mode)
        a boolean.
    type: path
    env:
      - name: RUK_ROLLOUT_SUMMARY_JSON
    ini:
      - section: ruk_rollout_summary
        key: json_file
"""

import json

from ansible import context
from ansible.module_utils.common.text.converters import to_text
from ansible.plugins.callback import CallbackBase

PACKAGE_ACTIONS = ("ruk.cards.ruk_package", "ruk_package")


def _message(result):
    r = result._result
    msg = ""
    if isinstance(r.get("results"), list):  # a loop: its first failed item says more
        for item in r["results"]:
            if isinstance(item, dict) and item.get("failed"):
                msg = item.get("msg") or ""
                break
    msg = msg or r.get("msg") or r.get("stderr") or r.get("reason") or ""
    return " ".join(to_text(msg).split()) or "failed"


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = "aggregate"
    CALLBACK_NAME = "ruk.cards.rollout_summary"
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super(CallbackModule, self).__init__()
        self.play_hosts = []   # in inventory order, every play's
        self.ran = set()       # hosts that had a task result
        self.package = {}      # host: changed, for hosts where ruk_package ran
        self.failed = {}       # host: (task, message, note)
        self.stopped = set()   # hosts of a batch that another host's failure stopped
        self.batch = []        # the hosts of the batch running
        self.check_mode = bool(context.CLIARGS.get("check"))

    # Hosts ---------------------------------------------------------------

    def v2_playbook_on_play_start(self, play):
        # Sent for each batch of a serial play; the play's hosts past --limit
        # are asked for without the batch's restriction.
        try:
            inventory = play.get_variable_manager()._inventory
            hosts = [h.name for h in inventory.get_hosts(play.hosts, ignore_restrictions=True)]
            self.batch = [h.name for h in inventory.get_hosts(play.hosts)]
        except Exception:  # an inventory we do not know: the summary still lists the hosts seen
            hosts, self.batch = [], []
        for h in hosts:
            if h not in self.play_hosts:
                self.play_hosts.append(h)

    def _seen(self, result):
        name = result._host.get_name()
        self.ran.add(name)
        if name not in self.play_hosts:
            self.play_hosts.append(name)
        return name

    def _is_package(self, result):
        task = result._task
        return task.action in PACKAGE_ACTIONS or getattr(task, "resolved_action", None) in PACKAGE_ACTIONS

    def _done(self, result):
        name = self._seen(result)
        if self._is_package(result):
            self.package[name] = self.package.get(name, False) or bool(result._result.get("changed"))
            self.check_mode = self.check_mode or bool(result._task.check_mode)
        return name

    def _failed(self, result, what=None):
        name = self._seen(result)
        if name in self.failed:
            return
        if self._is_package(result) and result._result.get("changed"):
            note = "its cards partly updated"
        elif self.package.get(name):
            note = "after updating its cards"
        else:
            note = None
        self._done(result)
        self.failed[name] = (result._task.get_name(), what or _message(result), note)

    def v2_runner_on_ok(self, result):
        self._done(result)

    def v2_runner_on_skipped(self, result):
        self._seen(result)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        if ignore_errors:
            self._done(result)
        else:
            self._failed(result)

    def v2_runner_on_unreachable(self, result):
        self._failed(result, "unreachable: " + _message(result))

    def v2_playbook_on_no_hosts_remaining(self):
        # max_fail_percentage stopped the batch: its other hosts end here, without
        # a failure of their own.
        self.stopped.update(h for h in self.batch if h in self.ran and h not in self.failed)

    # The summary ---------------------------------------------------------

    def summary(self):
        out = dict(updated=[], skipped=[], failed=[], stopped=[], not_reached=[],
                   check_mode=self.check_mode)
        for h in self.play_hosts:
            if h in self.failed:
                task, msg, note = self.failed[h]
                out["failed"].append(dict(host=h, task=task, msg=msg, note=note))
            elif h in self.stopped or (h in self.ran and h not in self.package):
                note = "after updating its cards, before its post-checks" if self.package.get(h) else None
                out["stopped"].append(dict(host=h, note=note))
            elif h in self.package:
                out["updated" if self.package[h] else "skipped"].append(h)
            else:
                out["not_reached"].append(h)
        return out

    def v2_playbook_on_stats(self, stats):
        s = self.summary()
        d = self._display
        d.banner("RUK ROLLOUT SUMMARY")
        updated = "would be updated" if s["check_mode"] else "updated"
        rows = ((updated, s["updated"]), ("skipped, already at the package", s["skipped"]),
                ("failed", [f["host"] for f in s["failed"]]),
                ("stopped with their batch", [f["host"] for f in s["stopped"]]),
                ("not reached", s["not_reached"]))
        for label, hosts in rows:
            d.display("%s (%d): %s" % (label, len(hosts), ", ".join(hosts) or "-"))
        for f in s["failed"]:
            note = " (%s)" % f["note"] if f["note"] else ""
            d.display("  %s: task '%s'%s: %s" % (f["host"], f["task"], note, f["msg"]))
        for f in s["stopped"]:
            if f["note"]:
                d.display("  %s: stopped %s" % (f["host"], f["note"]))
        path = self.get_option("json_file")
        if path:
            try:
                with open(path, "w") as fh:
                    json.dump(s, fh, indent=2, sort_keys=True)
                    fh.write("\n")
            except (IOError, OSError) as e:
                d.warning("rollout summary: cannot write %s: %s" % (path, e))
