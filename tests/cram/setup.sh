# Sourced at the top of each transcript: makes `rukctl` (and the other tools)
# run against the emulated card in ./card under the node /dev/tvruk0.
export TZ=UTC LC_ALL=C
card_node=/dev/tvruk0
rukctl() { ruksim run --card "$card_node=$PWD/card" -- rukctl "$@"; }
ruknvrst() { ruksim run --card "$card_node=$PWD/card" -- ruknvrst "$@"; }
rukdiag() { ruksim run --card "$card_node=$PWD/card" -- rukdiag "$@"; }
iospeed() { ruksim run --card "$card_node=$PWD/card" -- iospeed "$@"; }
