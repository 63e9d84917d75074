#!/usr/bin/python3
"""The collection's static checks: ansible-lint, ansible-doc, galaxy build, sanity.

- ansible-lint passes on the collection and its playbook under the
  collection's .ansible-lint (production profile, nothing skipped), and it
  did load the collection's modules to check the playbook's options: a
  playbook giving ruk_package an option it lacks fails the same lint;
- ansible-doc shows each module and the callback; each module's documented
  options are the options it accepts (names, types, defaults, required), and its
  EXAMPLES are tasks that give only documented options;
- ansible-galaxy builds the collection from galaxy.yml;
- ansible-test sanity passes on a copy of the collection, every test of it,
  run locally and offline with the system's Python packages
  (ansible_test_offline.py); the one thing ignored is the licence header
  (tests/sanity/ignore-X.Y.txt: the collection is not under the GPL).

Lint imports the modules as Python: Debian installs its collections as the
`ansible_collections` package in dist-packages, which hides every other
collection path from that import; PYTHONPATH adds the source tree's.
"""
import glob
import importlib
import json
import os
import shutil
import subprocess
import sys
import time
from unittest import mock

sys.dont_write_bytecode = True
import rollout_e2e as t  # noqa: E402
from rollout_e2e import check  # noqa: E402

MODULES = ["ruk_card_facts", "ruk_package"]


def env(work):
    e = dict(t.environment(work, "default"))
    e.update(HOME=os.path.join(work, "home"), PYTHONPATH=t.COLLECTIONS)
    return e


def run(args, cwd, work, timeout=300):
    return subprocess.run(args, cwd=cwd, env=env(work), stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=timeout)


def lint(work):
    p = run([os.environ["ANSIBLE_LINT"], "--nocolor"], t.COLLECTION, work)
    out = p.stdout + p.stderr
    check(p.returncode == 0 and "Passed with production profile" in out and " 0 warning(s)" in out,
          "ansible-lint:\n" + out[-4000:])
    check("Unable to load module" not in out and "Unable to resolve FQCN" not in out,
          "ansible-lint did not load the collection's modules:\n" + out[-3000:])
    linted = [line for line in out.splitlines() if "on " in line and "files" in line]
    print("ansible-lint: " + (linted[-1].strip() if linted else "passed"))

    # The same lint on a playbook with a wrong option: the modules' options are checked
    # (a warning in this version, where the rule is still experimental).
    bad = os.path.join(work, "bad.yml")
    with open(bad, "w") as f:
        f.write("---\n- name: Bad\n  hosts: all\n  gather_facts: false\n  tasks:\n"
                "    - name: Update\n      ruk.cards.ruk_package:\n        package: /tmp/new.pkg\n"
                "        resett: false\n")
    p = run([os.environ["ANSIBLE_LINT"], "--nocolor", "--offline", bad], work, work)
    out = p.stdout + p.stderr
    check("args[module]" in out and "resett" in out,
          "ansible-lint let a wrong option through:\n" + out[-3000:])


def accepted_options(name):
    """The module's argument_spec and check-mode support, from its AnsibleModule call."""
    sys.path.insert(0, t.COLLECTIONS)
    got = {}

    class Stop(Exception):
        pass

    def capture(**kw):
        got.update(kw)
        raise Stop()

    mod = importlib.import_module("ansible_collections.ruk.cards.plugins.modules." + name)
    with mock.patch.object(mod, "AnsibleModule", side_effect=capture):
        try:
            mod.main()
        except Stop:
            pass
    check(got, "%s: main() made no AnsibleModule" % name)
    return got


def docs(work):
    import yaml
    for name in MODULES:
        fq = "ruk.cards." + name
        p = run([os.environ["ANSIBLE_DOC"], fq], work, work)
        check(p.returncode == 0 and fq.upper() in p.stdout and "EXAMPLES" in p.stdout and "RETURN" in p.stdout,
              "ansible-doc %s:\n%s%s" % (fq, p.stdout[-2000:], p.stderr[-2000:]))
        p = run([os.environ["ANSIBLE_DOC"], "--json", fq], work, work)
        check(p.returncode == 0, "ansible-doc --json %s: %s" % (fq, p.stderr))
        doc = json.loads(p.stdout)[fq]
        options = doc["doc"]["options"]
        got = accepted_options(name)
        accepted = got["argument_spec"]
        check(sorted(options) == sorted(accepted), "%s: documented %s, accepted %s" % (name, sorted(options), sorted(accepted)))
        for opt, s in accepted.items():
            d = options[opt]
            for key, fallback in (("type", "str"), ("required", False), ("default", None), ("elements", None)):
                check(d.get(key, fallback) == s.get(key, fallback),
                      "%s option %s: documented %s %r, accepted %r" % (name, opt, key, d.get(key), s.get(key)))
        check(got.get("supports_check_mode") is True and doc["doc"]["attributes"]["check_mode"]["support"] == "full",
              "%s: check mode" % name)
        examples = yaml.safe_load(doc["examples"])
        uses = [task[fq] or {} for task in examples if fq in task]
        check(uses, "%s: no example uses it" % name)
        for args in uses:
            check(set(args) <= set(accepted), "%s: example with unknown options %s" % (name, set(args) - set(accepted)))
        print("ansible-doc %s: %d options, %d examples" % (fq, len(options), len(uses)))
    p = run([os.environ["ANSIBLE_DOC"], "-t", "callback", "ruk.cards.rollout_summary"], work, work)
    check(p.returncode == 0 and "RUK.CARDS.ROLLOUT_SUMMARY" in p.stdout and "json_file" in p.stdout,
          "ansible-doc of the callback:\n%s%s" % (p.stdout[-2000:], p.stderr[-2000:]))
    p = run([os.environ["ANSIBLE_DOC"], "-l", "ruk.cards"], work, work)
    listed = sorted(line.split()[0] for line in p.stdout.splitlines() if line.strip())
    check(listed == ["ruk.cards." + m for m in MODULES], "ansible-doc -l ruk.cards: %s" % listed)


def galaxy_build(work):
    galaxy = os.path.join(os.path.dirname(os.environ["ANSIBLE_DOC"]), "ansible-galaxy")
    out = os.path.join(work, "built")
    p = run([galaxy, "collection", "build", "--output-path", out, t.COLLECTION], work, work)
    check(p.returncode == 0 and glob.glob(os.path.join(out, "ruk-cards-1.1.0.tar.gz")),
          "ansible-galaxy collection build:\n%s%s" % (p.stdout, p.stderr))


def sanity(work):
    # ansible-test takes the collection from a path ending in ansible_collections/NS/NAME,
    # and writes its results into it: a copy keeps the source tree clean.
    copy = os.path.join(work, "sanity", "ansible_collections", "ruk", "cards")
    shutil.copytree(t.COLLECTION, copy, ignore=shutil.ignore_patterns("__pycache__", "output"))
    version = "%d.%d" % sys.version_info[:2]
    start = time.monotonic()
    e = env(work)
    del e["PYTHONPATH"]  # the copy, not the source tree
    p = subprocess.run([t.PYTHON, os.path.join(t.HERE, "ansible_test_offline.py"), "sanity", "--local",
                        "--python", version, "--color", "no"], cwd=copy, env=e, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, timeout=1800)
    out = p.stdout + p.stderr
    errors = [line for line in out.splitlines() if line.startswith(("ERROR", "FATAL"))]
    check(p.returncode == 0 and not errors, "ansible-test sanity (status %s):\n%s" % (p.returncode, out[-6000:]))
    ran = [line for line in out.splitlines() if line.startswith("Running sanity test")]
    check(len(ran) > 20 and any('"validate-modules"' in line for line in ran),
          "ansible-test sanity ran too little:\n" + out[-3000:])
    print("ansible-test sanity: %d tests clean in %.0f s" % (len(ran), time.monotonic() - start))


def test(work):
    lint(work)
    docs(work)
    galaxy_build(work)
    sanity(work)


# ansible-test sanity's tools, from the system's packages.
SANITY_NEEDS = [("ansible-test", os.environ.get("ANSIBLE_TEST", "")), ("pylint", "/usr/bin/pylint"),
                ("pycodestyle", "/usr/bin/pycodestyle"), ("yamllint", "/usr/bin/yamllint"),
                ("python3-voluptuous", "/usr/lib/python3/dist-packages/voluptuous")]

if __name__ == "__main__":
    sys.exit(t.main(test, lint=True, more=SANITY_NEEDS))
