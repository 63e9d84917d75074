iospeed keeps a number of asynchronous writes in flight, sends a barrier
after every N normal requests, and prints throughput and IOPS. The figures
depend on the machine; the requests it sends do not.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ sent() { ruksim log card | grep '^AIO' | sed -E 's/.*io_size=([0-9]+).*io_type=([01]).*/\2 \1/' | sed 's/^0 /N /; s/^1 /B /'; }

All five arguments are needed.

  $ iospeed /dev/tvruk0 4k 1m 8
  This program does asynchronous IO on the nvram device and calculates the throughput of the device
  Usage: <iospeed> <file path> <request size[k]> <total length[k|m]> <queue depth> <nr of requests after which a barrier request is sent>
  [255]

4 KiB requests, 1 MiB in all, 8 in flight and no barriers: 256 normal
requests.

  $ iospeed /dev/tvruk0 4k 1m 8 0
  Throughput\t\t: *.??? B/us (*.??? MB/s) (esc) (glob)
  IOPS\t\t\t: * (esc) (glob)
  $ sent | sort | uniq -c
      256 N 4096

Interval 3 over 40 KiB: N N N B N N N B N N N B N, 40984 bytes.

  $ ruksim log card --clear
  $ iospeed /dev/tvruk0 4k 40k 8 3 > /dev/null
  $ sent | tr '\n' ' '; echo
  N 4096 N 4096 N 4096 B 8 N 4096 N 4096 N 4096 B 8 N 4096 N 4096 N 4096 B 8 N 4096 
  $ sent | awk '{ s += $2 } END { print s }'
  40984

Interval 10 with exactly 10 normal requests ends with a barrier.

  $ ruksim log card --clear
  $ iospeed /dev/tvruk0 1k 10k 4 10 > /dev/null
  $ sent | tr '\n' ' '; echo
  N 1024 N 1024 N 1024 N 1024 N 1024 N 1024 N 1024 N 1024 N 1024 N 1024 B 8 

No more requests are in flight than the queue depth: with depth 1 each is
waited for before the next is sent.

  $ ruksim log card --clear
  $ iospeed /dev/tvruk0 4k 16k 1 0 > /dev/null
  $ ruksim log card | sed -E 's/ \{.*//; s/ \[.*//' | uniq -c
        1 AIO
        1 WAIT_COMPLETION
        1 GET_COMPLETED_ID
        1 AIO
        1 WAIT_COMPLETION
        1 GET_COMPLETED_ID
        1 AIO
        1 WAIT_COMPLETION
        1 GET_COMPLETED_ID
        1 AIO
        1 WAIT_COMPLETION
        1 GET_COMPLETED_ID
        1 WAIT_COMPLETION
        1 GET_COMPLETED_ID

Sizes take k, m, g and h; capitals leave the number as it is, and a size that
does not fit 32 bits is refused, as are zeros and a total below one request.

  $ ruksim log card --clear
  $ iospeed /dev/tvruk0 4g 1m 8 0
  Invalid request size: 4g
  [255]
  $ iospeed /dev/tvruk0 0 1m 8 0
  Invalid request size: 0
  [255]
  $ iospeed /dev/tvruk0 4k 0 8 0
  Invalid total size: 0
  [255]
  $ iospeed /dev/tvruk0 4k 1k 8 0
  Invalid total size: 1k
  [255]
  $ iospeed /dev/tvruk0 4k 1m 0 0
  Invalid queue depth: 0
  [255]
  $ iospeed /dev/tvruk0 4K 8 2 0 > /dev/null
  $ sent | sort | uniq -c
        2 N 4
  $ ruksim log card --clear
  $ iospeed /dev/tvruk0 1000h 8k 2 0 > /dev/null
  $ sent | sort | uniq -c
        2 N 4096

A device that cannot be opened and a failing submission.

  $ iospeed /nonexistent 4k 1m 8 0
  Failed to open /nonexistent
  open: No such file or directory
  [255]
  $ ruksim fail card AIO EIO --after 3 --times 1 > /dev/null
  $ iospeed /dev/tvruk0 4k 64k 8 0
  async io: Input/output error
  async io failed after 3 requests
  [255]
