--listen serves /metrics over HTTP and reads the cards at each scrape. Port 0
takes any free port; the line on standard error names the one bound.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ serve() { exec ruksim run --card "$card_node=$PWD/card" -- ruk_exporter --device "$card_node" "$@"; }
  $ serve --listen 127.0.0.1:0 2> serve.log &
  $ server=$!
  $ until grep -qs serving serve.log; do sleep 0.05; done
  $ sed 's/:[0-9]*\/metrics/:PORT\/metrics/' serve.log
  ruk_exporter: serving http://127.0.0.1:PORT/metrics
  $ url=$(sed -n 's/.*serving //p' serve.log)
  $ fetch() { python3 -c 'import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1]).read().decode())' "$1"; }

A scrape gives what --once prints (and the HTTP server's own figures); a
change on the card shows at the next scrape.

  $ fetch "$url" > first.prom
  $ on card ruk_exporter --device "$card_node" --once > once.prom
  $ diff <(steady first.prom | grep '^ruk_') <(steady once.prom | grep '^ruk_') && echo "what --once prints"
  what --once prints
  $ ruksim set card info.r_board_temp=63
  $ fetch "$url" | grep '^ruk_temperature_celsius'
  ruk_temperature_celsius{node="/dev/tvruk0",serial="RK2411000123"} 63

SIGTERM ends it with status 0; SIGINT likewise.

  $ kill -TERM "$server"; wait "$server"; echo "status $?"
  status 0
  $ serve --listen 127.0.0.1:0 2> serve2.log &
  $ server=$!
  $ until grep -qs serving serve2.log; do sleep 0.05; done
  $ kill -INT "$server"; wait "$server"; echo "status $?"
  status 0

An address that cannot be bound fails at once.

  $ on card ruk_exporter --device "$card_node" --listen 192.0.2.1:9871 2>&1 |
  >   sed 's/\(listen on [^ ]*\): .*/\1: (why)/'; echo "status ${PIPESTATUS[0]}"
  ruk_exporter: cannot listen on 192.0.2.1:9871: (why)
  status 1

Only /metrics and / are answered, to GET and HEAD (HEAD /metrics gives the
headers of a scrape without reading the cards); any other path is not found
and any other method not allowed. The server matches its handlers by prefix,
so /metricsx and /metrics/x are refused by name.

  $ serve --listen 127.0.0.1:0 2> serve3.log &
  $ server=$!
  $ until grep -qs serving serve3.log; do sleep 0.05; done
  $ base=$(sed -n 's/.*serving \(http:[^ ]*\)\/metrics/\1/p' serve3.log)
  $ python3 "$TESTDIR/http_probe.py" paths "$base"
  GET    /metrics                     200 text/plain, the metrics
  HEAD   /metrics                     200 text/plain, no body
  GET    /metrics?name[]=ruk_card_up  200 text/plain, the metrics
  GET    /                            200 text/html, a page linking to /metrics
  HEAD   /                            200 text/html, no body
  GET    /metricsx                    404 text/plain, 'Not Found'
  GET    /metrics/                    404 text/plain, 'Not Found'
  GET    /metrics/x                   404 text/plain, 'Not Found'
  GET    /index.html                  404 text/plain, 'Not Found'
  HEAD   /favicon.ico                 404 text/plain, no body
  POST   /metrics                     405 text/plain (Allow: GET, HEAD), 'Method Not Allowed'
  PUT    /                            405 text/plain (Allow: GET, HEAD), 'Method Not Allowed'
  DELETE /metrics                     405 text/plain (Allow: GET, HEAD), 'Method Not Allowed'

Clients that connect and send nothing, or half a request, each hold one of
the server's workers until they send the rest or the request time limit
(5 s) cuts them off; there are enough workers that a dozen of them do not
delay a scrape: it is answered while they are still connected, and each of
them is served once it sends the rest. More of them than there are workers
delay a scrape at most until the time limit has dropped enough of them, and
a client that sends its request a byte at a time is cut off too.

  $ python3 "$TESTDIR/http_probe.py" idle "$base" 8 4
  8 idle and 4 half-sent connections: the scrape answered; 12 of them served afterwards
  $ python3 "$TESTDIR/http_probe.py" flood "$base" 40
  40 idle connections: the scrape still answered
  $ python3 "$TESTDIR/http_probe.py" slow "$base"
  a client sending a byte at a time was cut off
  $ kill -TERM "$server"; wait "$server"; echo "status $?"
  status 0

--listen takes one IPv4 address and one port, checked before anything
listens: a list, a name, an address the server would read as another one,
IPv6 (which this server lacks) and ports that are not a whole number from 0
to 65535 are refused with status 2.

  $ while read -r arg; do
  >   echo "== $arg"
  >   on card ruk_exporter --device "$card_node" --listen "$arg"
  >   echo "status $?"
  > done <<'ROWS'
  > 127.0.0.1:9992,0.0.0.0:9993
  > 999.1.1.1:9991
  > 1.2.3:9871
  > 01.2.3.4:9871
  > 0x7f.0.0.1:9871
  > localhost:9871
  > [::1]:9871
  > ::1:9871
  > 127.0.0.1 :9871
  > 127.0.0.1:+9871
  > 127.0.0.1:-1
  > 127.0.0.1:9871s
  > 127.0.0.1:65536
  > 127.0.0.1:
  > 9871,9872
  > ROWS
  == 127.0.0.1:9992,0.0.0.0:9993
  ruk_exporter: '127.0.0.1:9992,0.0.0.0' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == 999.1.1.1:9991
  ruk_exporter: '999.1.1.1' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == 1.2.3:9871
  ruk_exporter: '1.2.3' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == 01.2.3.4:9871
  ruk_exporter: '01.2.3.4' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == 0x7f.0.0.1:9871
  ruk_exporter: '0x7f.0.0.1' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == localhost:9871
  ruk_exporter: 'localhost' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == [::1]:9871
  ruk_exporter: '[::1]' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == ::1:9871
  ruk_exporter: '::1' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == 127.0.0.1 :9871
  ruk_exporter: '127.0.0.1 ' is not an IPv4 address (ADDR is one, such as 127.0.0.1)
  Try 'ruk_exporter --help'.
  status 2
  == 127.0.0.1:+9871
  ruk_exporter: '127.0.0.1:+9871' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
  == 127.0.0.1:-1
  ruk_exporter: '127.0.0.1:-1' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
  == 127.0.0.1:9871s
  ruk_exporter: '127.0.0.1:9871s' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
  == 127.0.0.1:65536
  ruk_exporter: '127.0.0.1:65536' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
  == 127.0.0.1:
  ruk_exporter: '127.0.0.1:' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
  == 9871,9872
  ruk_exporter: '9871,9872' is not [ADDR:]PORT
  Try 'ruk_exporter --help'.
  status 2
