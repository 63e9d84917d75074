iospeed against the card's DMA engine model: requests complete in id order
after latency_us + size / bandwidth_mbs each, and a stalled engine never
completes, so iospeed's drain gives up after its retry bound. Throughput
figures depend on the machine and are not checked here.

  $ . "$TESTDIR/setup.sh"
  $ ruksim create card > /dev/null
  $ ruksim show card | grep -E '^(aio|dma)\.'
  aio.next_id=0
  aio.completed_id=18446744073709551615
  dma.bandwidth_mbs=3000
  dma.latency_us=10
  dma.stall=0
  dma.busy_until_ns=0

A normal run: 16 requests, ids 0 to 15, all completed when iospeed ends.

  $ iospeed /dev/tvruk0 4k 64k 8 0
  Throughput\t\t: *.??? B/us (*.??? MB/s) (esc) (glob)
  IOPS\t\t\t: * (esc) (glob)
  $ ruksim show card | grep -E '^(aio\.|dma\.busy|counters\.aio)'
  aio.next_id=16
  aio.completed_id=15
  dma.busy_until_ns=* (glob)
  counters.aio=16

Stalled: engine 0 reports itself stuck, the waits return without anything
completing, and the drain of 8 requests (all in flight at once) ends after
100000 rounds. Ids go on from the previous run.

  $ ruksim set card dma.stall=1
  $ iospeed /dev/tvruk0 4k 32k 8 0
  Max retry reached. IO Failed.
  IO ID: 15, Completed ID: 15, Queued ID: 23
  Total Reqs: 8, Queued Reqs:8
  Engine 0: Stuck. Please reboot the machine
  Engine 1: OK
  Engine 2: OK
  [255]
  $ ruksim show card | grep -E '^aio\.'
  aio.next_id=24
  aio.completed_id=15

With more requests than the queue depth, the main loop notices first: it
waits for id 16, left behind by the stalled run.

  $ iospeed /dev/tvruk0 4k 64k 8 0
  Wait on IO 16 failed. Cmpltd: 15
  [255]
  $ ruksim log card | grep -c '^WAIT_COMPLETION' | awk '$1 > 100000 { print "many waits" }'
  many waits

Running again, the engine completes what the stalled process left behind
(its buffers are gone, so without data) and serves new requests.

  $ ruksim set card dma.stall=0
  $ iospeed /dev/tvruk0 4k 64k 8 0
  Throughput\t\t: *.??? B/us (*.??? MB/s) (esc) (glob)
  IOPS\t\t\t: * (esc) (glob)
  $ ruksim show card | grep -E '^aio\.'
  aio.next_id=48
  aio.completed_id=47
