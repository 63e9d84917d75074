# Sourced at the top of each ruk transcript: `ruk` (and rukctl, to compare
# or to set a card up) run against the emulated cards in ./card (and
# ./card1, ./card2 when made) under /dev/tvruk0 (1, 2); `valid NAME`
# checks the JSON document on its standard input against
# schemas/NAME.schema.json.
export TZ=UTC LC_ALL=C
card_args() {
	set -- --card "/dev/tvruk0=$PWD/card"
	for n in 1 2; do
		[ -d "$PWD/card$n" ] && set -- "$@" --card "/dev/tvruk$n=$PWD/card$n"
	done
	printf '%s\n' "$@"
}
on_cards() {
	local args
	mapfile -t args < <(card_args)
	ruksim run "${args[@]}" -- "$@"
}
ruk() { on_cards ruk "$@"; }
rukctl() { on_cards rukctl "$@"; }
valid() { python3 "$VALIDATE" "$SCHEMAS" "$1"; }
