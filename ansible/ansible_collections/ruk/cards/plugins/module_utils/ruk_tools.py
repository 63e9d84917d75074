# -*- coding: utf-8 -*-
# Copyright: 2026 Ruk card tools maintainers
"""Running the Ruk card programs from the modules.

The modules never talk to a card themselves: ruk_exporter reads the cards
(--once --format json) and plans an update (--plan), rukctl writes. Their
JSON is the only thing parsed; a failure is turned into a message that
carries the program's own words (its stderr, else its stdout), since those
are what the card's documentation and support speak.
"""
from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

from ansible.module_utils.basic import _load_params
from ansible.module_utils.six import string_types

# Where a package installs the programs, searched after PATH.
EXTRA_DIRS = ["/usr/sbin", "/usr/local/sbin"]

# The key of each version in the facts and the exporter's key for it. The
# first five are also the image types of a package plan.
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

BUSY_TEXT = "Device is busy. Please try later"


class RukToolError(Exception):
    """A program that could not be run or did not give what it should."""

    def __init__(self, msg, cmd=None, rc=None, stdout="", stderr=""):
        super(RukToolError, self).__init__(msg)
        self.msg = msg
        self.cmd = cmd
        self.rc = rc
        self.stdout = stdout
        self.stderr = stderr

    def details(self):
        """The keys fail_json gets besides msg."""
        d = {}
        if self.cmd is not None:
            d.update(cmd=self.cmd, rc=self.rc, stdout=self.stdout, stderr=self.stderr)
        return d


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


def card_facts(raw):
    """One card of the exporter's JSON as the ruk_cards facts give it."""
    values = raw.get("values") or {}
    up = bool(raw.get("up"))
    versions = dict((key, version_text(values.get(src))) for key, src in VERSION_KEYS)
    health = dict((key, values.get(src)) for key, src in HEALTH_KEYS)
    if health["health_check_running"] is None and "statusFlags" in values:
        health["health_check_running"] = values["statusFlags"].get("healthCheckRunning")
    return {
        "node": raw.get("node"),
        "serial": raw.get("serial") or "",
        "up": up,
        "busy": bool(raw.get("busy")),
        "error": None if up else (raw.get("error") or "no answer"),
        "versions": versions,
        "health": health,
    }


class RukTools:
    """The programs of one host, found once, run with module.run_command."""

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

    def run(self, name, args, data=None):
        """(cmd, rc, stdout, stderr); messages stay in the programs' own language."""
        cmd = [self.program(name)] + list(args)
        rc, out, err = self.module.run_command(cmd, data=data, binary_data=data is not None,
                                               environ_update={"LC_ALL": "C"})
        return cmd, rc, out, err

    @staticmethod
    def _device_args(devices):
        args = []
        for node in devices or []:
            args += ["--device", node]
        return args

    def _json(self, cmd, rc, out, err, what):
        try:
            doc = json.loads(out)
        except ValueError:
            doc = None
        if not isinstance(doc, dict) or not isinstance(doc.get("cards"), list):
            raise RukToolError("%s failed (status %s): %s" % (what, rc, tool_words(out, err)),
                               cmd, rc, out, err)
        return doc

    def read_cards(self, devices=None):
        """The exporter's cards: [raw card]; a card that did not answer is in it, up false."""
        # Facts are gathered once, not scraped: wait for a short holder as other tools do.
        cmd, rc, out, err = self.run("ruk_exporter", ["--once", "--format", "json", "--card-timeout", "5"]
                                     + self._device_args(devices))
        # 1: some card could not be read; it is still in the document.
        if rc not in (0, 1):
            raise RukToolError("reading the cards failed (status %s): %s" % (rc, tool_words(out, err)),
                               cmd, rc, out, err)
        return self._json(cmd, rc, out, err, "reading the cards")["cards"]

    def facts(self, devices=None):
        return [card_facts(c) for c in self.read_cards(devices)]

    def plan(self, package, devices=None, name=None):
        """The update plan of package on the cards; a bad package raises with the tool's words.

        name is the file as the task named it, when package is a copy of it: messages show it.
        """
        name = name or package
        cmd, rc, out, err = self.run("ruk_exporter", ["--plan", package] + self._device_args(devices))
        words = tool_words(out, err).replace(package, name)
        if rc not in (0, 1):
            raise RukToolError("planning %s failed (status %s): %s" % (name, rc, words), cmd, rc, out, err)
        # Status 1 without a document: the package itself was refused.
        if rc == 1 and not out.strip():
            raise RukToolError("package %s refused: %s" % (name, words), cmd, rc, out, err)
        doc = self._json(cmd, rc, out, err, "planning %s" % name)
        if not isinstance(doc.get("package"), dict):
            raise RukToolError("planning %s gave no package description" % name, cmd, rc, out, err)
        return doc

    def fail(self, error, **result):
        self.module.fail_json(msg=error.msg, **dict(result, **error.details()))
