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
