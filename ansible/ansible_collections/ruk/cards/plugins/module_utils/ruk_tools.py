# -*- coding: utf-8 -*-
# Copyright: 2026 Ruk card tools maintainers
"""Running the Ruk card programs from the modules.

The modules never talk to a card themselves: they run the operator's
command `ruk` with --json (status, health, plan, update, reset) and read
its one JSON document; no program's text is parsed. A failure is turned
into a message that carries ruk's own words (the document's error message,
else its standard error), since those are what the card's documentation
and support speak.
"""
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

from ansible.module_utils.basic import _load_params
from ansible.module_utils.six import string_types

# Where a package installs the programs, searched after PATH.
EXTRA_DIRS = ["/usr/sbin", "/usr/local/sbin"]

# The key of each version in the facts and ruk's key for it (the card
# entry's values). The first five are also the image types of a package plan.
VERSION_KEYS = (
    ("bootloader", "bootloader"),
    ("ddr_config", "ddrConfig"),
    ("eeprom", "eeprom"),
    ("firmware", "firmware"),
    ("ssd_firmware", "ssdFirmware"),
    ("package", "package"),
    ("board_revision", "boardRevision"),
)

HEALTH_KEYS = (
    ("supercap_state", "supercapState"),
    ("supercap_charge_ratio", "supercapChargeRatio"),
    ("supercap_health", "supercapHealth"),
    ("data_valid", "dataValid"),
    ("ssd_state", "ssdState"),
    ("temperature_celsius", "temperatureCelsius"),
    ("temperature_max_celsius", "temperatureMaxCelsius"),
    ("temperature_alert_celsius", "temperatureAlertThresholdCelsius"),
    ("health_check_running", "supercapHealthCheckRunning"),
)

# ruk's error codes of a card that nothing was written to.
UNTOUCHED = ("usage", "no_card", "busy", "not_answering", "refused")


def _described(value):
    if value is None:
        return "null"
    if isinstance(value, bool):
        return "a boolean"
    if isinstance(value, (int, float)):
        return "a number"
    if isinstance(value, list):
        return "a list"
    if isinstance(value, dict):
        return "a mapping"
    if isinstance(value, string_types) and not value:
        return "an empty text"
    return "a %s" % type(value).__name__


def given_option_problems(kinds):
    """Why options as given cannot be used: [message], empty when they can.

    AnsibleModule turns a list given for a path into its text and keeps a
    null, which would then be used as a file name or a flag; so the values
    are checked as the task gave them. kinds is [(option, kind)]: "file" a
    path that must be given, "folder" a path or null, "flag" a boolean
    (AnsibleModule itself refuses what is not one, but keeps a null),
    "nodes" null, a text or a list of texts.
    """
    given = _load_params()
    problems = []
    for name, kind in kinds:
        if name not in given:
            continue
        value = given[name]
        text = isinstance(value, string_types) and bool(value)
        if kind == "file" and not text:
            problems.append("option %s needs a file path, not %s" % (name, _described(value)))
        elif kind == "folder" and value is not None and not text:
            problems.append("option %s needs a folder path, not %s" % (name, _described(value)))
        elif kind == "flag" and value is None:
            problems.append("option %s needs true or false, not null" % name)
        elif kind == "nodes" and isinstance(value, string_types) and not value:
            problems.append("option %s needs a list of card nodes, not an empty text" % name)
        elif kind == "nodes" and value is not None and not isinstance(value, string_types):
            bad = [_described(v) for v in value if not isinstance(v, string_types) or not v] \
                if isinstance(value, list) else None
            if bad is None:
                problems.append("option %s needs a list of card nodes, not %s" % (name, _described(value)))
            elif bad:
                problems.append("option %s needs card nodes (paths), not %s" % (name, ", ".join(bad)))
    return problems


def check_given_options(module, kinds):
    """fail_json with every problem of the options as given, if any."""
    problems = given_option_problems(kinds)
    if problems:
        module.fail_json(msg="; ".join(problems), changed=False)


def tool_words(stdout, stderr):
    """What the program said about its failure: stderr, else stdout, its lines joined."""
    text = (stderr or "").strip() or (stdout or "").strip()
    lines = [" ".join(line.split()) for line in text.splitlines()]
    return "; ".join(line for line in lines if line) or "no message"


def version_text(value):
    """A version as shown: the card pads some with blanks or NULs."""
    if value is None:
        return None
    return str(value).strip(" \t\r\n\0")


def error_message(error):
    """The message of ruk's error object ({code, message}); a text stays as it is."""
    if isinstance(error, dict):
        return error.get("message") or error.get("code") or "failed"
    return error


def card_facts(raw, health=None):
    """One card of `ruk status --json` as the ruk_cards facts give it.

    health is the card's entry of `ruk health --json`, None when there is none.
    """
    values = raw.get("values") or {}
    up = bool(raw.get("up"))
    versions = dict((key, version_text(values.get(src))) for key, src in VERSION_KEYS)
    state = dict((key, values.get(src)) for key, src in HEALTH_KEYS)
    if state["health_check_running"] is None and "statusFlags" in values:
        state["health_check_running"] = values["statusFlags"].get("healthCheckRunning")
    health = health or {}
    state["verdict"] = health.get("verdict")
    state["reasons"] = [dict(code=r.get("code"), severity=r.get("severity"), message=r.get("message"))
                        for r in health.get("reasons") or []]
    return {
        "node": raw.get("node"),
        "serial": raw.get("serial") or "",
        "up": up,
        "busy": bool(raw.get("busy")),
        "error": None if up else (error_message(raw.get("error")) or "no answer"),
        # Absent while another program keeps the card: unknown, not false.
        "reset_pending": values.get("resetPending") if up else None,
        "versions": versions,
        "health": state,
    }


class RukToolError(Exception):
    """A program that could not be run, failed, or did not give what it should.

    code is ruk's error code when ruk gave one ("busy", "refused", ...), words
    its message.
    """

    def __init__(self, msg, cmd=None, rc=None, stdout="", stderr="", code=None, words=None):
        super(RukToolError, self).__init__(msg)
        self.msg = msg
        self.words = words if words is not None else msg
        self.cmd = cmd
        self.rc = rc
        self.stdout = stdout
        self.stderr = stderr
        self.code = code

    def details(self):
        """The keys fail_json gets besides msg."""
        d = {}
        if self.cmd is not None:
            d.update(cmd=self.cmd, rc=self.rc, stdout=self.stdout, stderr=self.stderr)
        return d


class RukTools:
    """The ruk program of one host, found once, run with module.run_command."""

    def __init__(self, module, bin_dir=None):
        self.module = module
        self.bin_dir = bin_dir
        self._paths = {}

    def program(self, name):
        if name in self._paths:
            return self._paths[name]
        if self.bin_dir:
            path = os.path.join(self.bin_dir, name)
            if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                raise RukToolError("%s not found in bin_dir %s" % (name, self.bin_dir))
        else:
            path = self.module.get_bin_path(name, opt_dirs=EXTRA_DIRS)
            if not path:
                raise RukToolError("%s not found in PATH nor in %s; install the Ruk card tools "
                                   "or give bin_dir" % (name, ", ".join(EXTRA_DIRS)))
        self._paths[name] = path
        return path

    def run(self, name, args):
        """(cmd, rc, stdout, stderr); messages stay in the programs' own language."""
        cmd = [self.program(name)] + list(args)
        # Standard input at its end: ruk never waits for an answer here.
        rc, out, err = self.module.run_command(cmd, data="", binary_data=True,
                                               environ_update={"LC_ALL": "C"})
        return cmd, rc, out, err

    def ruk(self, args, what, renames=()):
        """`ruk --json ARGS`: (document, run). A document that is one error raises with its message.

        run is (cmd, rc, stdout, stderr) for the result's details; renames are
        (text, shown as) pairs applied to messages, the package copy's path
        shown as the file the task named.
        """
        cmd, rc, out, err = self.run("ruk", ["--json"] + list(args))
        try:
            doc = json.loads(out)
        except ValueError:
            doc = None
        if not isinstance(doc, dict):
            words = tool_words(out, err)
            for text, shown in renames:
                words = words.replace(text, shown)
            raise RukToolError("%s failed (status %s): %s" % (what, rc, words), cmd, rc, out, err)
        if set(doc) == {"error"}:
            error = doc["error"] if isinstance(doc["error"], dict) else {}
            words = error_message(error) or tool_words("", err)
            for text, shown in renames:
                words = words.replace(text, shown)
            raise RukToolError("%s: %s" % (what, words), cmd, rc, out, err, code=error.get("code"), words=words)
        return doc, (cmd, rc, out, err)

    def status(self, devices=None):
        """ruk status's cards: [raw card]; a card that could not be read is in it, up false.

        No card at all on the host, none named: [].
        """
        try:
            doc, run = self.ruk(["status"] + list(devices or []), "reading the cards")
        except RukToolError as e:
            if e.code == "no_card" and not devices:
                return []
            raise
        if not isinstance(doc.get("cards"), list):
            raise RukToolError("reading the cards gave no card list", *run)
        return doc["cards"]

    def health(self, devices):
        """{node: ruk health's card entry} (verdict, status, reasons)."""
        doc, run = self.ruk(["health"] + list(devices), "checking the cards' health")
        if not isinstance(doc.get("cards"), list):
            raise RukToolError("checking the cards' health gave no card list", *run)
        return dict((c.get("node"), c) for c in doc["cards"] if isinstance(c, dict))

    def facts(self, devices=None):
        """The ruk_cards facts: the cards as read, each with its health verdict."""
        cards = self.status(devices)
        verdicts = self.health([c.get("node") for c in cards]) if cards else {}
        return [card_facts(c, verdicts.get(c.get("node"))) for c in cards]

    def fail(self, error, **result):
        self.module.fail_json(msg=error.msg, **dict(result, **error.details()))
