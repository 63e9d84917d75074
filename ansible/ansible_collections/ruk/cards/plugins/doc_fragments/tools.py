# -*- coding: utf-8 -*-
# Copyright: 2026 Ruk card tools maintainers
from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    # The options of every module that runs the Ruk card programs on a host.
    DOCUMENTATION = r"""
options:
  devices:
    description:
      - The card nodes to work on, for example C(/dev/tvruk0).
      - Default, or an empty list, every card of the host.
    type: list
    elements: str
  bin_dir:
    description:
      - Folder holding the Ruk card program the module runs, C(ruk).
      - Default, PATH, then C(/usr/sbin) and C(/usr/local/sbin).
    type: path
"""
