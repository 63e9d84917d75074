"""Shared pieces of the ruk.cards collection's tests.

The real ansible-playbook runs under one `ruksim run` that shows every
emulated card of the test, so each module process sees them; the inventory
has the hosts card1..cardN, all local, host cardN owning /dev/tvrukN only.
The collection comes from the source tree, the Ruk programs from the build
(first on PATH, as ctest sets it). Everything ansible writes stays in the
test's temporary folder.
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "prometheus"))
import e2e  # noqa: E402  the exporter tests' process and card-folder helpers
from e2e import Failure, check  # noqa: E402,F401

SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
COLLECTIONS = os.path.join(SOURCE, "ansible")
COLLECTION = os.path.join(COLLECTIONS, "ansible_collections", "ruk", "cards")
PLAYBOOK = os.path.join(COLLECTION, "playbooks", "rollout.yml")
PYTHON = "/usr/bin/python3"  # the interpreter of Debian's ansible

# The package the tests roll out: image type, version on a new card, version
# in the package, and how rukpkg makes it.
IMAGES = [
    ("bootloader", "RUK-BOOT 1.6.2", "RUK-BOOT 1.7.0", "boot.bin", b"BOOT-1.7", "bootloader", ["--ld-addr", "0"]),
    ("ddr_config", "7", "8", "ddr.bin", b"\x08DDR-CONFIG", "ddr_config", ["--ld-addr", "0x200000"]),
    ("eeprom", "3", "4", "ee.bin", b"RUKE\x04eeprom", "eeprom", []),
    ("firmware", "RUK-FW 2.4.1", "RUK-FW 2.5.0", "fw.bin", b"F" * 4096, "firmware", []),
    ("ssd_firmware", "SF3.1.0", "SF3.2.0", "ssd.bin", b"SF3.2.0\0ssd firmware", "ssd_fw", []),
]
PACKAGE_VERSION = "RUK-PKG 2.5.0"
OLD_PACKAGE_VERSION = "RUK-PKG 2.4.1"
IMAGE_TYPES = [i[0] for i in IMAGES]
# The versions a card has at the package, as the exporter names them.
EXPORTER_KEYS = {"bootloader": "bootloader", "ddr_config": "ddrConfig", "eeprom": "eeprom",
                 "firmware": "firmware", "ssd_firmware": "ssdFirmware", "package": "package"}


def main(test, lint=False, more=()):
    """e2e.main with the outside programs this test needs (and more); 77 when one is missing."""
    needs = [("python3 of ansible", PYTHON),
             ("ansible-playbook", os.environ.get("ANSIBLE_PLAYBOOK", "")),
             ("ansible", os.environ.get("ANSIBLE_ADHOC", ""))]
    if lint:
        needs += [("ansible-lint", os.environ.get("ANSIBLE_LINT", "")),
                  ("ansible-doc", os.environ.get("ANSIBLE_DOC", ""))]
    return e2e.main(test, needs + list(more))


def make_package(work, name="new.pkg", support="3.2,3.0", version=PACKAGE_VERSION, uninterruptible=()):
    """A package of the five images (4 KiB firmware); types in uninterruptible get --interruptible 0."""
    imgs = []
    for kind, _, new, payload, data, pkg_type, extra in IMAGES:
        with open(os.path.join(work, payload), "wb") as f:
            f.write(data)
        img = "%s-%s.img" % (name, kind)
        flags = ["--interruptible", "0"] if kind in uninterruptible else []
        e2e.run(["rukpkg", "image", img, "--type", pkg_type, "--ver", new] + extra + flags + [payload], work)
        imgs.append(img)
    e2e.run(["rukpkg", "package", name, "--ver", version, "--support", support] + imgs, work)
    return os.path.join(work, name)


def node(n):
    return "/dev/tvruk%d" % n


def make_cards(work, count=4, prefix="card"):
    """{node: folder} of count new cards in folders PREFIXn; host cardN owns /dev/tvrukN."""
    cards = {}
    for n in range(1, count + 1):
        folder = os.path.join(work, "%s%d" % (prefix, n))
        e2e.ruksim(work, "create", folder)
        cards[node(n)] = folder
    return cards


def write_inventory(work, cards):
    hosts = {"card%s" % nd[len("/dev/tvruk"):]: {"ruk_devices": [nd]} for nd in cards}
    inv = {"all": {"vars": {"ansible_connection": "local", "ansible_python_interpreter": PYTHON},
                   "children": {"cards": {"hosts": hosts}}}}
    path = os.path.join(work, "hosts.yml")
    with open(path, "w") as f:
        json.dump(inv, f, indent=1)  # JSON is YAML
    return path


def environment(work, stdout_callback="json"):
    tmp = os.path.join(work, "ansible-tmp")
    os.makedirs(tmp, exist_ok=True)
    cfg = os.path.join(work, "ansible.cfg")
    if not os.path.exists(cfg):
        open(cfg, "w").close()  # nothing from /etc/ansible or the home folder
    env = dict(os.environ)
    env.update({
        "ANSIBLE_CONFIG": cfg,
        "ANSIBLE_HOME": os.path.join(work, "ansible-home"),
        "ANSIBLE_LOCAL_TEMP": tmp,
        "ANSIBLE_REMOTE_TEMP": tmp,
        "ANSIBLE_COLLECTIONS_PATH": COLLECTIONS,
        "ANSIBLE_STDOUT_CALLBACK": stdout_callback,
        "ANSIBLE_LOAD_CALLBACK_PLUGINS": "1",
        "ANSIBLE_CALLBACKS_ENABLED": "ruk.cards.rollout_summary",
        "RUK_ROLLOUT_SUMMARY_JSON": os.path.join(work, "summary.json"),
        "ANSIBLE_RETRY_FILES_ENABLED": "0",
        "ANSIBLE_NOCOLOR": "1",
        "ANSIBLE_FORCE_COLOR": "0",
        "PYTHONDONTWRITEBYTECODE": "1",  # no __pycache__ in the source tree
        "LC_ALL": "C.UTF-8",  # ansible refuses any other encoding; the modules run the tools in C
    })
    return env


class Run:
    """One ansible run: status, output, the JSON callback's document and the summary."""

    def __init__(self, proc, seconds, work):
        self.status = proc.returncode
        self.stdout = proc.stdout
        self.stderr = proc.stderr
        self.seconds = seconds
        self.doc = parse_json_output(proc.stdout)
        path = os.path.join(work, "summary.json")
        self.summary = None
        if os.path.exists(path):
            with open(path) as f:
                self.summary = json.load(f)
            os.unlink(path)

    def explain(self):
        return "status %s\n--- stdout (end)\n%s\n--- stderr (end)\n%s" % (
            self.status, self.stdout[-6000:], self.stderr[-3000:])

    def results(self, task_name):
        """[(batch index, host, result)] of the task in every play (batch) of the run."""
        out = []
        for i, play in enumerate((self.doc or {}).get("plays", [])):
            for task in play.get("tasks", []):
                if task["task"]["name"] == task_name:
                    out += [(i, h, r) for h, r in task["hosts"].items()]
        return out

    def batches(self):
        """The hosts of each play in the JSON document: one play per serial batch."""
        out = []
        for play in (self.doc or {}).get("plays", []):
            hosts = []
            for task in play.get("tasks", []):
                hosts += [h for h in task["hosts"] if h not in hosts]
            out.append(sorted(hosts))
        return out


def parse_json_output(text):
    """The JSON callback's document out of stdout, which the summary callback shares."""
    start = 0 if text.startswith("{") else text.find("\n{") + 1
    if start == 0 and not text.startswith("{"):
        return None
    try:
        return json.JSONDecoder().raw_decode(text[start:])[0]
    except ValueError:
        return None


def ansible(work, cards, program, args, timeout=600, stdout_callback="json"):
    """program (ansible-playbook or ansible) under one ruksim run with every card."""
    start = time.monotonic()
    cmd = e2e.on_cards(work, cards, program, *args)
    p = subprocess.Popen(cmd, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, env=environment(work, stdout_callback),
                         start_new_session=True)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s: still running after %g s" % (" ".join(cmd), timeout)) from None
    finally:
        e2e.stop(p)
    proc = subprocess.CompletedProcess(cmd, p.returncode, out.decode(errors="replace"),
                                       err.decode(errors="replace"))
    return Run(proc, time.monotonic() - start, work)


def playbook(work, cards, extra_vars, *args, playbook=PLAYBOOK, **kw):
    """The rollout playbook (a file path, or the collection's name) with these extra variables."""
    return ansible(work, cards, os.environ["ANSIBLE_PLAYBOOK"],
                   ["-i", write_inventory(work, cards), playbook, "-e", json.dumps(extra_vars)] + list(args),
                   **kw)


def rollout_vars(package, batches=(1, 1, 2), **more):
    v = {"ruk_package_file": package, "ruk_rollout_batches": list(batches)}
    v.update(more)
    return v


def card_versions(work, cards):
    """{node: {type: version}} read by the exporter alone, not through the modules."""
    r = e2e.run(e2e.on_cards(work, cards, "ruk_exporter", "--once", "--format", "json", *e2e.devices(cards)),
                work, check_status=False)
    out = {}
    for card in json.loads(r.stdout)["cards"]:
        values = card.get("values", {})
        out[card["node"]] = {k: (values.get(src) or "").strip() for k, src in EXPORTER_KEYS.items()}
    return out


def package_versions():
    v = {kind: new for kind, _, new, *rest in IMAGES}
    v["package"] = PACKAGE_VERSION
    return v


def old_versions():
    v = {kind: old for kind, old, *rest in IMAGES}
    v["package"] = OLD_PACKAGE_VERSION
    return v


def info_firmware(work, cards, nd):
    """The running firmware as `rukctl NODE info` reports it."""
    r = e2e.run(e2e.on_cards(work, {nd: cards[nd]}, "rukctl", nd, "info"), work)
    return json.loads(r.stdout)["versions"]["firmware"]


def digests(cards, whole=False):
    """{node: {file: digest}}: the card's own files, or with whole every file of the folder."""
    out = {}
    for nd, folder in cards.items():
        if whole:
            out[nd] = {name: e2e.content_digest(os.path.join(folder, name))
                       for name in sorted(os.listdir(folder))}
        else:
            out[nd] = e2e.folder_digests(folder)
    return out


def differing(before, after):
    """The files that differ, per node, for a message."""
    return {nd: sorted(k for k in before[nd].keys() | after[nd].keys() if before[nd].get(k) != after[nd].get(k))
            for nd in before if before[nd] != after.get(nd)}
