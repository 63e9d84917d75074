"""Shared pieces of the exporter's end-to-end tests.

Every program a test starts gets a process group of its own and is stopped
(SIGTERM, then SIGKILL) on every way out of the test, a signal included;
everything it writes stays in the test's temporary folder, which goes with
it. Programs listen on 127.0.0.1 only. The emulated cards are `ruksim`
folders; the built programs are first on PATH (ctest sets it).
"""
import hashlib
import json
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests


class Failure(Exception):
    """A test's finding; main() prints it and exits 1."""


def check(cond, message):
    if not cond:
        raise Failure(message)


def _on_signal(signum, _frame):
    # ctest's timeout and ^C: unwind, so the finally blocks stop what was started.
    raise SystemExit("stopped by signal %d" % signum)


def main(test, needs=()):
    """Runs test(work) in a fresh temporary folder; 0, 1 or SKIP.

    needs: (name, path) of outside programs; a missing one skips the test.
    """
    for name, path in needs:
        if not path or not os.access(path, os.X_OK):
            print("%s not found (%r): skipped" % (name, path))
            return SKIP
    signal.signal(signal.SIGTERM, _on_signal)
    signal.signal(signal.SIGINT, _on_signal)
    start = time.monotonic()
    try:
        with tempfile.TemporaryDirectory(prefix="ruk-e2e-") as work:
            test(work)
    except Failure as e:
        print("FAIL: %s" % e)
        return 1
    print("passed in %.1f s" % (time.monotonic() - start))
    return 0


class Procs:
    """The programs a test started; leaving the block stops them all."""

    def __init__(self, work):
        self.work = work
        self.started = []  # (Popen, log path)

    def __enter__(self):
        return self

    def __exit__(self, kind, value, tb):
        for p, log in reversed(self.started):
            stop(p)
        if kind is not None and kind is not SystemExit:
            for p, log in self.started:
                print("--- %s (status %s), last lines:" % (" ".join(p.args), p.returncode))
                with open(log, errors="replace") as f:
                    sys.stdout.write("".join(f.readlines()[-15:]))
        return False

    def start(self, args, name):
        """args in the background, output into WORK/NAME.log."""
        log = os.path.join(self.work, name + ".log")
        with open(log, "wb") as out:
            p = subprocess.Popen(args, cwd=self.work, stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=subprocess.STDOUT, start_new_session=True)
        self.started.append((p, log))
        return p, log


def stop(p, grace=10):
    """Stops p's process group: SIGTERM, SIGKILL after grace seconds."""
    if p.poll() is None:
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5)):
            try:
                os.killpg(p.pid, sig)
            except ProcessLookupError:
                break
            try:
                p.wait(wait)
                break
            except subprocess.TimeoutExpired:
                continue
    # Whatever else was left in the group (a child that outlived the leader).
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run(args, cwd, timeout=60, check_status=True):
    """args to the end (own process group, killed on a time-out); the CompletedProcess."""
    p = subprocess.Popen(args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = p.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure("%s: still running after %g s" % (" ".join(args), timeout)) from None
    finally:
        stop(p)
    res = subprocess.CompletedProcess(args, p.returncode, out.decode(errors="replace"),
                                      err.decode(errors="replace"))
    if check_status and res.returncode != 0:
        raise Failure("%s: status %d\n%s%s" % (" ".join(args), res.returncode, res.stdout, res.stderr))
    return res


def wait_until(what, probe, timeout, interval=0.2):
    """probe()'s first true result, polled for at most timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        got = probe()
        if got:
            return got
        if time.monotonic() > end:
            raise Failure("not within %g s: %s" % (timeout, what))
        time.sleep(interval)


def free_port():
    """A port nothing listens on now (the kernel's pick for port 0)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http_get(url, timeout=10):
    """(status, body text); status 0 when nothing answered."""
    try:
        with urllib.request.urlopen(url, timeout=timeout) as r:
            return r.status, r.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode(errors="replace")
    except (urllib.error.URLError, ConnectionError, socket.timeout):
        return 0, ""


# Emulated cards ------------------------------------------------------------

def ruksim(work, *args):
    return run(["ruksim"] + list(args), work).stdout


def field(work, card, name):
    """A record field of the card folder as ruksim shows it."""
    line = ruksim(work, "show", card, name).strip()
    check(line.startswith(name + "="), "ruksim show %s %s: %r" % (card, name, line))
    return line.split("=", 1)[1]


def on_cards(work, cards, *program):
    """ruksim run with cards {node: folder} around the program's arguments."""
    args = ["ruksim", "run"]
    for node, card in cards.items():
        args += ["--card", "%s=%s" % (node, os.path.join(work, card))]
    return args + ["--"] + list(program)


def devices(cards):
    """--device for each node: the emulator cannot list /dev, so nothing is found alone."""
    return [a for node in cards for a in ("--device", node)]


def start_exporter(procs, cards, name="exporter"):
    """ruk_exporter --listen on a port of its choosing; its /metrics URL."""
    args = on_cards(procs.work, cards, "ruk_exporter", *devices(cards), "--listen", "127.0.0.1:0")
    p, log = procs.start(args, name)
    prefix = "ruk_exporter: serving http://127.0.0.1:"

    def url():
        check(p.poll() is None, "the exporter ended, status %s" % p.returncode)
        with open(log) as f:
            for line in f:
                if line.startswith(prefix):
                    port = int(line[len(prefix):].split("/", 1)[0])
                    check(port != 0, "the exporter names port 0: " + line)
                    return "http://127.0.0.1:%d/metrics" % port
        return None

    return wait_until("the exporter says where it listens", url, 60, 0.05)


def content_digest(path):
    """sha256 of the size and the data extents: a sparse DRAM file costs only its data."""
    h = hashlib.sha256()
    with open(path, "rb") as f:
        size = os.fstat(f.fileno()).st_size
        h.update(b"%d;" % size)
        pos = 0
        while pos < size:
            try:
                start = os.lseek(f.fileno(), pos, os.SEEK_DATA)
                end = os.lseek(f.fileno(), start, os.SEEK_HOLE)
            except OSError:  # no data after pos
                break
            h.update(b"@%d;" % start)
            f.seek(start)
            left = end - start
            while left > 0:
                chunk = f.read(min(left, 1 << 20))
                h.update(chunk)
                left -= len(chunk)
            pos = end
    return h.hexdigest()


# Files of a card folder that are the emulator's, not the card's: the request
# log, the lock pages, the flash window's view (the sector selected last) and
# the spare copy a record save swaps with state.json.
EMULATOR_FILES = ("requests.log", "lock", "node.lock", "flash_bus.bin")


def state_digest(path):
    """sha256 of state.json but for the chip's count of status reads: on a
    chip with a timing model that is how often the program polled while the
    time passed, which the host's speed decides."""
    with open(path) as f:
        doc = json.load(f)
    doc.get("flash", {}).pop("status_reads", None)
    return hashlib.sha256(json.dumps(doc, sort_keys=True).encode()).hexdigest()


def folder_digests(folder):
    """{file: digest} of the card's own files in a card folder."""
    return {name: (state_digest if name == "state.json" else content_digest)(os.path.join(folder, name))
            for name in sorted(os.listdir(folder))
            if name not in EMULATOR_FILES and not (name.startswith(".") and name.endswith(".spare"))}


# The Prometheus text format -------------------------------------------------

def _labels(text, i):
    """The label set starting after '{' at i: (dict, index after '}')."""
    labels = {}
    while True:
        while text[i] in " ,":
            i += 1
        if text[i] == "}":
            return labels, i + 1
        eq = text.index("=", i)
        name = text[i:eq].strip()
        check(text[eq + 1] == '"', "label value not quoted: " + text)
        i, value = eq + 2, []
        while text[i] != '"':
            if text[i] == "\\":
                i += 1
                value.append({"n": "\n"}.get(text[i], text[i]))
            else:
                value.append(text[i])
            i += 1
        labels[name] = "".join(value)
        i += 1


def parse_metrics(text):
    """{(name, ((label, value), ...)): float} of every sample; a series twice fails."""
    samples = {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        brace, space = line.find("{"), line.find(" ")
        if brace != -1 and brace < space:
            name = line[:brace]
            labels, i = _labels(line, brace + 1)
        else:
            name, labels, i = line[:space], {}, space
        value = line[i:].split()[0]
        key = (name, tuple(sorted(labels.items())))
        check(key not in samples, "series given twice: " + line)
        samples[key] = float(value)
    return samples


def series(samples, name, **labels):
    """The samples of one metric whose labels include these: [(labels dict, value)]."""
    out = []
    for (n, ls), v in samples.items():
        d = dict(ls)
        if n == name and all(d.get(k) == w for k, w in labels.items()):
            out.append((d, v))
    return out


def one(samples, name, **labels):
    """The value of the one series that matches; fails on none or several."""
    found = series(samples, name, **labels)
    check(len(found) == 1, "%s%s: %d series, one wanted" % (name, labels, len(found)))
    return found[0][1]
