#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: 2026 Ruk card tools maintainers
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: ruk_card_facts
short_description: Versions and health of the Ruk cards of a host
version_added: "1.0.0"
description:
  - Reads the Ruk NVRAM cards of the host with C(ruk status --json), their health
    verdicts with C(ruk health --json), and sets the fact C(ruk_cards), one entry per card.
  - Reading a card changes nothing on it; C(ruk health) reads the unread events without
    consuming them. A card held by another program (an update, a diagnosis) for the
    whole lock bound (5 s) is reported with I(busy) true.
extends_documentation_fragment:
  - ruk.cards.tools
attributes:
  check_mode:
    description: Can run in check mode and return the facts it would in a normal run.
    support: full
  diff_mode:
    description: Gives no diff; it changes nothing.
    support: none
notes:
  - Version texts lose the blanks and NUL bytes the card pads them with.
  - A value the card did not give (the board revision, package and boot loader
    versions of a busy card, any value of a card that does not answer) is null.
author:
  - Ruk card tools maintainers (!UNKNOWN)
"""

EXAMPLES = r"""
- name: Read every card of the host
  ruk.cards.ruk_card_facts:

- name: Read two cards, the programs from a build folder
  ruk.cards.ruk_card_facts:
    devices: [/dev/tvruk0, /dev/tvruk1]
    bin_dir: /opt/ruk/bin

- name: Show the firmware of each card
  ansible.builtin.debug:
    msg: "{{ item.node }}: {{ item.versions.firmware }}"
  loop: "{{ ansible_facts.ruk_cards }}"
  loop_control:
    label: "{{ item.node }}"
"""

RETURN = r"""
ansible_facts:
  description: The facts set.
  returned: always
  type: dict
  contains:
    ruk_cards:
      description: One entry per card, in node order.
      returned: always
      type: list
      elements: dict
      contains:
        node:
          description: The card's node.
          type: str
          sample: /dev/tvruk0
        serial:
          description: The card's serial number, empty when not read.
          type: str
          sample: RK2411000123
        up:
          description: The card answered.
          type: bool
        busy:
          description: An update or another flash user held the card while it was read.
          type: bool
        error:
          description: Why the card did not answer, in ruk's words; null when it did.
          type: str
          sample: "GET_INFO: No such device or address"
        reset_pending:
          description:
            - Firmware written to the card waits for the firmware reset that starts it
              (C(ruk reset NODE)).
            - Null when not known, the card busy or not answering.
          type: bool
          version_added: "1.1.0"
        versions:
          description: The card's versions; null where not known.
          type: dict
          contains:
            firmware:
              description: Running firmware.
              type: str
              sample: RUK-FW 2.4.1
            package:
              description: Package version the firmware record holds, empty if none recorded.
              type: str
              sample: RUK-PKG 2.4.1
            bootloader:
              description: Boot loader version the firmware record holds.
              type: str
              sample: RUK-BOOT 1.6.2
            eeprom:
              description: EEPROM revision.
              type: str
              sample: "3"
            ddr_config:
              description: DDR configuration revision.
              type: str
              sample: "7"
            ssd_firmware:
              description: SSD firmware.
              type: str
              sample: SF3.1.0
            board_revision:
              description: Board revision from the vital product data.
              type: str
              sample: "3.2"
        health:
          description: The card's health; null where not known.
          type: dict
          contains:
            supercap_state:
              description: not_connected, charging, charged, discharging or degraded.
              type: str
              sample: charged
            supercap_charge_ratio:
              description: Supercap charge, 1 for full.
              type: float
            supercap_health:
              description: Result of the last supercap health check (very_good to degraded); null before one.
              type: str
              sample: very_good
            data_valid:
              description: The DRAM data is valid.
              type: bool
            ssd_state:
              description: The SSD's state, for example connected.
              type: str
              sample: connected
            temperature_celsius:
              description: Board temperature now.
              type: float
            temperature_max_celsius:
              description: Highest board temperature.
              type: float
            temperature_alert_celsius:
              description: Temperature at which the card raises an alert.
              type: float
            health_check_running:
              description: A supercap health check runs.
              type: bool
            verdict:
              description:
                - The verdict of C(ruk health) on the card, C(PASSED), C(WARNING) or C(FAILED).
                - Null when C(ruk health) did not give one for the card.
              type: str
              sample: PASSED
              version_added: "1.1.0"
            reasons:
              description: Why the verdict is not PASSED, as C(ruk health) says it; empty when it is.
              type: list
              elements: dict
              version_added: "1.1.0"
              contains:
                code:
                  description: The reason's code.
                  type: str
                  sample: reset_pending
                severity:
                  description: C(warning) or C(failed).
                  type: str
                message:
                  description: The reason in the operator's words.
                  type: str
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.ruk.cards.plugins.module_utils.ruk_tools import (
    RukToolError, RukTools, check_given_options)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            devices=dict(type="list", elements="str"),
            bin_dir=dict(type="path"),
        ),
        supports_check_mode=True,
    )
    check_given_options(module, [("devices", "nodes"), ("bin_dir", "folder")])
    tools = RukTools(module, module.params["bin_dir"])
    try:
        cards = tools.facts(module.params["devices"])
    except RukToolError as e:
        tools.fail(e)
    module.exit_json(changed=False, ansible_facts={"ruk_cards": cards})


if __name__ == "__main__":
    main()
