#!/usr/bin/env python3
"""What `ruk_exporter --listen` answers, and how it copes with idle and slow
clients. Every wait is for a condition, bounded by a generous deadline.

  http_probe.py paths BASE          each request of the table below: status, type, body
  http_probe.py idle BASE N M       N connections that send nothing and M that send
                                    half a request, then a scrape; afterwards each of
                                    them is still served
  http_probe.py flood BASE N        N idle connections, more than the server's workers:
                                    a scrape is still answered
  http_probe.py slow BASE           a client sending its request a byte at a time is cut off

BASE is http://127.0.0.1:PORT.
"""
import http.client
import socket
import sys
import time
import urllib.parse

DEADLINE = 60.0  # seconds: generous for any host; the faults it catches wait forever or 30 s

# (method, path): the exporter answers /metrics and /, and nothing else.
PATHS = [
    ("GET", "/metrics"),
    ("HEAD", "/metrics"),
    ("GET", "/metrics?name[]=ruk_card_up"),
    ("GET", "/"),
    ("HEAD", "/"),
    ("GET", "/metricsx"),
    ("GET", "/metrics/"),
    ("GET", "/metrics/x"),
    ("GET", "/index.html"),
    ("HEAD", "/favicon.ico"),
    ("POST", "/metrics"),
    ("PUT", "/"),
    ("DELETE", "/metrics"),
]


def address(base):
    u = urllib.parse.urlsplit(base)
    return u.hostname, u.port


def request(base, method, path, timeout=DEADLINE):
    host, port = address(base)
    c = http.client.HTTPConnection(host, port, timeout=timeout)
    try:
        c.request(method, path)
        r = c.getresponse()
        return r.status, r.getheader("Content-Type", ""), r.getheader("Allow"), r.read()
    finally:
        c.close()


def describe(body):
    if not body:
        return "no body"
    text = body.decode(errors="replace")
    if "\nruk_card_up{" in text:
        return "the metrics"
    if 'href="/metrics"' in text:
        return "a page linking to /metrics"
    return repr(text.strip())


def paths(base):
    for method, path in PATHS:
        status, ctype, allow, body = request(base, method, path)
        extra = " (Allow: %s)" % allow if allow else ""
        print("%-6s %-28s %d %s%s, %s" % (method, path, status, ctype.split(";")[0], extra, describe(body)))


def connect(base):
    return socket.create_connection(address(base), timeout=DEADLINE)


def scrape(base):
    """GET /metrics, which must give the metrics."""
    status, _, _, body = request(base, "GET", "/metrics")
    if status != 200 or describe(body) != "the metrics":
        sys.exit("scrape: status %d, %s" % (status, describe(body)))


def finish(sock, sent):
    """The rest of a request on sock: whether an HTTP answer comes back."""
    rest = b"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n"[len(sent):]
    try:
        sock.sendall(rest)
        return sock.recv(64).startswith(b"HTTP/1.1 200")
    except OSError:
        return False
    finally:
        sock.close()


def idle(base, n, m):
    half = b"GET /metrics HTTP/1.1\r\n"
    quiet = [connect(base) for _ in range(n)]
    halves = [connect(base) for _ in range(m)]
    for s in halves:
        s.sendall(half)
    scrape(base)
    # Still served now means the scrape did not wait for the server to drop them.
    served = sum(finish(s, b"") for s in quiet) + sum(finish(s, half) for s in halves)
    print("%d idle and %d half-sent connections: the scrape answered; %d of them served afterwards"
          % (n, m, served))


def flood(base, n):
    socks = [connect(base) for _ in range(n)]
    scrape(base)
    for s in socks:
        s.close()
    print("%d idle connections: the scrape still answered" % n)


def slow(base):
    s = connect(base)
    request_bytes = b"GET /metrics HTTP/1.1\r\nHost: x\r\n" + b"X-Pad: " + b"a" * 10000
    start = time.monotonic()
    s.settimeout(0.5)
    for byte in request_bytes:
        if time.monotonic() - start > DEADLINE:
            print("a client sending a byte at a time was not cut off within %d s" % DEADLINE)
            return
        try:
            s.sendall(bytes([byte]))
            if s.recv(64) == b"":
                break
        except socket.timeout:
            continue  # nothing from the server yet: the next byte, half a second on
        except OSError:
            break
    s.close()
    print("a client sending a byte at a time was cut off")


def main():
    cmd, base = sys.argv[1], sys.argv[2]
    if cmd == "paths":
        paths(base)
    elif cmd == "idle":
        idle(base, int(sys.argv[3]), int(sys.argv[4]))
    elif cmd == "flood":
        flood(base, int(sys.argv[3]))
    elif cmd == "slow":
        slow(base)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
