#!/usr/bin/python3
"""ansible-test, offline, with the Python packages of the system.

ansible-test gives each sanity test a virtual environment and installs its
pinned requirements there from the Python package index, which a build
machine cannot reach. Here the environments see the system's packages
(pylint, pycodestyle, voluptuous, yamllint, PyYAML, Jinja2 from Debian) and
nothing is installed: the sanity tests themselves run unchanged. Run it
like ansible-test (arguments are passed on), from the collection's folder.
"""
from ansible_test._internal import main as ansible_test_main
from ansible_test._internal.commands import sanity

_create = sanity.create_virtual_environment


def _with_system_packages(args, python, path, system_site_packages=False, pip=False):
    return _create(args, python, path, True, pip)


def _installed(*_args, **_kwargs):
    """The requirements are the system's packages: nothing to install."""


sanity.create_virtual_environment = _with_system_packages
sanity.run_pip = _installed

if __name__ == "__main__":
    ansible_test_main()
