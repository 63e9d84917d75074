#!/bin/bash
# The bash completion scripts: the candidates offered for a table of partial
# command lines, each run without and with bash-completion loaded, and the
# command names, keys and request names the programs print themselves (live,
# from the built programs, so scripts and programs cannot drift apart).
#
# usage: completion_test.sh COMPLETION_DIR BIN_DIR MAN_SOURCE_DIR
set -u
comp=$(cd "${1:?completion folder}" && pwd) || exit 1
bin=$(cd "${2:?folder of the built programs}" && pwd) || exit 1
man=$(cd "${3:?folder of the man page sources}" && pwd) || exit 1
scripts="rukctl rukdiag ruknvrst ruksim iospeed rukpkg ruk_exporter ruk"
export PATH=$bin:$PATH LC_ALL=C
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0 failed=0

# Fake card nodes where the scripts are told to look for them.
mkdir "$tmp/dev"
touch "$tmp/dev/tvruk0" "$tmp/dev/tvruk1"
export RUK_COMPLETION_DEV_GLOB="$tmp/dev/tvruk*"
N0=$tmp/dev/tvruk0 N1=$tmp/dev/tvruk1

# The lines are completed in a folder with files, a plain folder and cards.
w=$tmp/w
mkdir -p "$w/sub"
touch "$w/a.pkg" "$w/b.pkg" "$w/fw.img"
ruksim create "$w/card1" >/dev/null && ruksim create "$w/card2" >/dev/null ||
	{ echo "FAIL: ruksim create"; exit 1; }
cd "$w" || exit 1

# With bash-completion, each script is found by its command's name where
# that installs them, on demand (ruksim run's program's too).
modes=plain
bash_completion=/usr/share/bash-completion/bash_completion
if [[ -f $bash_completion ]]; then
	modes+=" bash-completion"
	export BASH_COMPLETION_USER_DIR=$tmp/share
	mkdir -p "$tmp/share/completions"
	for f in $scripts; do ln -s "$comp/$f" "$tmp/share/completions/"; done
else
	echo "note: $bash_completion missing, lines completed without it only"
fi

# Prints the candidates for LINE, the cursor at its end, sorted, one a line,
# as a fresh bash completes it in MODE (run by the command in RUK_RUN, when
# set: the emulated cards' `ruksim run`).
candidates()
{
	${RUK_RUN-} bash --norc -c '
		mode=$1 comp=$2 line=$3
		if [[ $mode == plain ]]; then
			for f in $5; do source "$comp/$f" || exit 3; done
		else
			source "$4" || exit 3
		fi
		COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=() word= prev=blank
		# The words as bash makes them: split at blanks, and a run of
		# word-break characters (= : among them) is a word of its own.
		for ((i = 0; i < ${#line}; i++)); do
			c=${line:i:1}
			if [[ $c == [[:blank:]] ]]; then kind=blank
			elif [[ $COMP_WORDBREAKS == *"$c"* ]]; then kind=break
			else kind=word; fi
			[[ $kind != "$prev" && -n $word ]] && { COMP_WORDS+=("$word"); word=; }
			[[ $kind == blank ]] || word+=$c
			prev=$kind
		done
		COMP_WORDS+=("$word")
		COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
		# bash-completion loads a script when its command is first completed.
		[[ $mode == plain ]] || __load_completion "${COMP_WORDS[0]}" || exit 3
		registered=$(complete -p -- "${COMP_WORDS[0]}") || exit 3
		fn=${registered#*-F }
		# The shell options of the user typing the line.
		[[ -z ${RUK_SHOPT-} ]] || shopt -s $RUK_SHOPT || exit 3
		"${fn%% *}" "${COMP_WORDS[0]}" "$word" "${COMP_WORDS[COMP_CWORD - 1]}"
		printf "%s\n" "${COMPREPLY[@]}" | sort -u
	' _ "$1" "$comp" "$2" "$bash_completion" "$scripts" 2>"$tmp/stderr"
}

report()
{
	echo "FAIL [$1] '$2'"
	shift 2
	printf '%s\n' "$@"
	[[ -s $tmp/stderr ]] && sed 's/^/  stderr: /' "$tmp/stderr"
	failed=$((failed + 1))
}

# Compares the candidates with WANT (one a line): exactly (=) or as a part
# of them (<).
compare()
{
	local how=$1 line=$2 want=$3 mode got missing extra
	for mode in $modes; do
		got=$(candidates "$mode" "$line") || { report "$mode" "$line" "  no completion ran"; continue; }
		missing=$(comm -23 <(echo "$want") <(echo "$got") | paste -sd ' ')
		extra=$(comm -13 <(echo "$want") <(echo "$got") | paste -sd ' ')
		[[ $how == '<' ]] && extra=
		if [[ -z $missing$extra ]]; then
			passed=$((passed + 1))
		else
			report "$mode" "$line" "  missing:    $missing" "  unexpected: $extra"
		fi
	done
}

# check LINE CANDIDATE...: LINE completes to exactly these candidates.
check() { local line=$1; shift; compare = "$line" "$(printf '%s\n' "$@" | sed '/^$/d' | sort -u)"; }

# offers HOW LINE WHAT LIST: LINE completes to the words of LIST, which a
# program printed (WHAT names them): exactly (=) or among others (<).
offers()
{
	local how=$1 line=$2 what=$3 list
	list=$(tr -s ' \t' '\n\n' <<<"$4" | sed '/^$/d' | sort -u)
	if [[ -z $list ]]; then
		report live "$line" "  the programs printed no $what"
		return
	fi
	compare "$how" "$line" "$list"
}

# --- Lines and what they complete to -------------------------------------
# rukctl: nodes, command prefixes, hidden commands, update's files,
# attributes and VPD fields.
check "rukctl " "$N0" "$N1" --version
check "rukctl $tmp/dev/tvruk1" "$N1"
check "rukctl $N0 up" update update_eeprom update_ssd
check "rukctl $N0 hid" hidden
check "rukctl $N0 nvs" nvsdump
check "rukctl $N0 info " verbose
check "rukctl $N0 events " clear
check "rukctl $N0 ping " ""
check "rukctl $N0 update pk" pkg=
check "rukctl $N0 update pkg=" a.pkg b.pkg card1 card2 fw.img sub
check "rukctl $N0 U package=a" a.pkg
check "rukctl $N0 update pkg=$w/s" "$w/sub"
check "rukctl $N0 update firmware=f" fw.img
check "rukctl $N0 update pkg=a.pkg -" -f -force
check "rukctl $N0 update_ssd f" fw.img
check "rukctl $N0 ue fw" fw.img
check "rukctl $N0 setattr maxtemp=70 " pwronhchktype= hchkschedule=
check "rukctl $N0 set pwronhchktype=of" offline
check "rukctl $N0 setattr pwronhchktype=" online offline
check "rukctl $N0 getattr hchkschedule " pwronhchktype maxtemp
check "rukctl $N0 prog_vpd BOARDV=3.2 BN=12345678 S" SN=
# rukdiag: nodes, letters (the first character counts), their arguments.
check "rukdiag " "$N0" "$N1" --version
check "rukdiag $N0 T" T
check "rukdiag $N0 e " on off
check "rukdiag $N0 D " 0 1 2 3
check "rukdiag $N0 xdump c" clear
check "rukdiag $N0 u f" fw.img
check "rukdiag $N0 V a.pkg fw.img s" sub
check "rukdiag $N0 p " ""
# ruknvrst: nodes and commands; its arguments are numbers.
check "ruknvrst $tmp/dev/" "$N0" "$N1"
check "ruknvrst $N0 d" dumpall
check "ruknvrst $N0 cap " ""
# ruksim: commands, card folders, fields of a card, options, and run.
check "ruksim f" fail faults flash
check "ruksim show " card1 card2 sub
check "ruksim show card1 info.r_fw_v" info.r_fw_ver
check "ruksim show sub " ""
check "ruksim set card1 fw.clock=" ""
check "ruksim create new --" --blank --serial
check "ruksim create new --serial " ""
check "ruksim create new --serial RK1 " ""
check "ruksim log card1 " --clear
check "ruksim fail card1 GET_A" GET_ALERT GET_ATTR
check "ruksim fail card1 PING EIO --times 1 " --after --times
check "ruksim fail card1 --clear " ""
check "ruksim flash card1 read 0 16 f" fw.img
check "ruksim flash card1 fault power-cut 3 " --torn
check "ruksim flash card1 timing " off typical program_us= erase_ms=
check "ruksim flash card1 timing program_us=9 e" erase_ms=
check "ruksim hold card1 MMAP_F" MMAP_FLASH
check "ruksim hold card1 w" wait
check "ruksim hold card1 SET_FLASH_WINDOW " --arg --after --stop
check "ruksim hold card1 SET_FLASH_WINDOW --stop " --arg --after --stop
check "ruksim hold card1 SET_FLASH_WINDOW --stop --after " ""
check "ruksim hold card1 wait " ""
check "ruksim event card1 " add list
check "ruksim event card1 list " --all
check "ruksim event card1 add 1 2 --s" --severity
check "ruksim board card1 " v2 v1 serial erase zero
check "ruksim board card1 erase v1 " v2 v1 serial
check "ruksim run " --card --
check "ruksim run --card " /dev/tvruk0= card1 card2 sub
check "ruksim run --card /dev/tvruk0=c" card1 card2
check "ruksim run --card card1 --card /dev/tv" /dev/tvruk1=
check "ruksim run --card card1 -- rukc" rukctl
check "ruksim run --card /dev/tvruk5=card1 --card card2 -- rukctl " \
	"$N0" "$N1" /dev/tvruk5 /dev/tvruk0 --version
check "ruksim run --card card1 -- rukctl /dev/tvruk0 update pkg=a" a.pkg
check "ruksim run --card card1 -- ruknvrst /dev/tvruk0 v" vmin vtrim
check "ruksim run --card card1 -- iospeed " "$N0" "$N1" /dev/tvruk0 --version
check "ruksim run --card card1 -- ruk_exporter --device " "$N0" "$N1" /dev/tvruk0
# iospeed: the node; its other arguments are numbers.
check "iospeed " "$N0" "$N1" --version
check "iospeed $tmp/dev/tvruk1" "$N1"
check "iospeed $N0 " ""
check "iospeed $N0 4k 1m 8 " ""
# rukpkg: commands, each one's options, --type's names and files; an
# option's value is the next word, whatever it looks like, and after a
# lone "--" every word is a file.
check "rukpkg " image package --version
check "rukpkg p" package
check "rukpkg image " a.pkg b.pkg card1 card2 fw.img sub
check "rukpkg image out.img --" --type --ver --ld-addr --interruptible --chksum --build-ts --size
check "rukpkg image out.img --type " bootloader ddr_config eeprom firmware ssd_fw
check "rukpkg image out.img --type s" ssd_fw
check "rukpkg image out.img --interruptible " 0 1
check "rukpkg image out.img --ver " ""
check "rukpkg image out.img --type firmware --ver 1 --" --ld-addr --interruptible --chksum \
	--build-ts --size
check "rukpkg image out.img --ver --type f" fw.img
check "rukpkg package new.pkg --" --ver --support --matrix --major --minor --count --build-ts
check "rukpkg package new.pkg --ver 2 a" a.pkg
check "rukpkg package new.pkg -- --" ""
check "rukpkg package new.pkg -- s" sub
check "rukpkg nosuch " ""
# ruk_exporter: options that go with those given, nodes, formats, the
# textfile's folder, the plan's package; a value in the next word or after '='.
check "ruk_exporter " --help --version --device --once --textfile --listen --plan --format \
	--card-timeout
check "ruk_exporter --device " "$N0" "$N1"
check "ruk_exporter --device=$tmp/dev/tvruk1" "$N1"
check "ruk_exporter --device --once " --device --once --textfile --listen --plan --format \
	--card-timeout
check "ruk_exporter --once " --device --format --card-timeout
check "ruk_exporter --once --format " prometheus json
check "ruk_exporter --once --format=j" json
check "ruk_exporter --format json " --device --once --card-timeout
check "ruk_exporter --card-timeout 2 " --device --once --textfile --listen --format
check "ruk_exporter --textfile " card1 card2 sub
check "ruk_exporter --textfile=s" sub
check "ruk_exporter --listen " ""
check "ruk_exporter --listen 127.0.0.1:9871 " --device --card-timeout
check "ruk_exporter --plan " a.pkg b.pkg card1 card2 fw.img sub
check "ruk_exporter --plan=a" a.pkg
check "ruk_exporter --device $N0 --plan a.pkg " --device
# ruk: commands, options per command, cards as nodes and serial numbers
# (of the emulated cards the line is completed among), packages.
ruksim set card2 info.r_sn=RK2411000456
RUK_RUN="ruksim run --card /dev/tvruk0=$w/card1 --card /dev/tvruk1=$w/card2 --"
check "ruk " list status health events plan update reset
check "ruk -" --json --help --version
check "ruk --json s" status
check "ruk l" list
check "ruk list " ""
check "ruk list -" --json --help
check "ruk events -" --json --help --clear
check "ruk update -" --json --help --yes --reset
check "ruk reset -" --json --help --timeout
check "ruk reset --timeout " ""
check "ruk status " "$N0" "$N1" RK2411000123 RK2411000456
check "ruk status RK2411000123 RK24110004" RK2411000456
check "ruk --json health $N0 " "$N0" "$N1" RK2411000123 RK2411000456
check "ruk reset --timeout 30 RK" RK2411000123 RK2411000456
check "ruk reset $N0 " ""
check "ruk plan RK2411000123 " a.pkg b.pkg card1 card2 fw.img sub
check "ruk update --yes $N0 a" a.pkg
check "ruk update $N0 a.pkg " ""
check "ruk events --clear $tmp/dev/tvruk1" "$N1"
# No card answers: the nodes only, at once and without a word.
RUK_RUN="ruksim run --"
check "ruk status " "$N0" "$N1"
unset RUK_RUN

# --- Candidates are never matched against files -----------------------------
# Field names such as info.r_ssd_rsvd[0] are patterns to the shell: with
# nullglob they would vanish, with failglob the completion would fail, and
# a file they match would be offered instead. Each row runs under each
# option, in a folder holding such files.
g=$tmp/g
mkdir "$g" && cd "$g" || exit 1
touch info.r_ssd_rsvd0 info.r_ssd_rsvd1 scap.adc3 'x[1].img' x1.img 'x*.img'
fields1() { ruksim show "$w/card1" | sed -n "s/^\\($1[^=]*\\)=.*/\\1$2/p"; }
for RUK_SHOPT in "" nullglob failglob "nullglob failglob" extglob; do
	export RUK_SHOPT
	offers = "ruksim show $w/card1 info.r_ssd" "info.r_ssd fields ($RUK_SHOPT)" \
		"$(fields1 'info\.r_ssd' '')"
	offers = "ruksim set $w/card1 scap.adc" "scap.adc fields ($RUK_SHOPT)" "$(fields1 'scap\.adc' =)"
	offers = "ruksim show $w/card1 " "records and fields ($RUK_SHOPT)" \
		"$(fields1 '' '' | sed 's/[.[].*//' | uniq) $(fields1 '' '')"
	check "ruksim show $w/card1 scap.adc[3" "scap.adc[3]"
	check "rukctl $N0 update pkg=x" 'x[1].img' x1.img 'x*.img'
	check "rukdiag $N0 u x[" 'x[1].img'
	check "ruksim fail $w/card1 MMAP_" MMAP_REGS MMAP_FLASH MMAP_NVSRAM
	check "rukctl $N0 setattr maxtemp=70 " pwronhchktype= hchkschedule=
	check "rukctl " "$N0" "$N1" --version
done
unset RUK_SHOPT
cd "$w" || exit 1

# --- What the programs print themselves -----------------------------------
card=$w/card1
on_card() { ruksim run --card /dev/tvruk0="$card" -- "$@" 2>&1; }
fields() { ruksim show "$card" | sed -n "s/^\\($1[^=]*\\)=.*/\\1$2/p"; }

hidden=$(on_card rukctl /dev/tvruk0 hidden)
offers = "rukctl $N0 " "rukctl commands" \
	"$(sed -n 's/^\t\([A-Za-z_]*\)[| ].*/\1/p' <<<"$hidden")"
offers = "rukctl $N0 update " "update images" "-H $(on_card rukctl /dev/tvruk0 update -H |
	sed -n 's/.*\t\([a-z_]*\)|\([a-z]*\)=<.*/\1= \2=/p')"
keys=$(sed -n 's/.*keys to query: //p' <<<"$hidden" | tr -d ,)
offers = "rukctl $N0 getattr " "attribute keys" "$keys"
offers = "rukctl $N0 setattr " "attribute keys" "$(printf '%s= ' $keys)"
offers = "rukctl $N0 prog_vpd " "VPD fields" \
	"$(sed -n 's/^\t\t\([A-Z]*\)=<.*/\1=/p' <<<"$hidden")"

offers = "ruknvrst $N0 " "ruknvrst commands" \
	"$(on_card ruknvrst /dev/tvruk0 hidden | sed -n 's/^\t\([A-Za-z_]*\)[| ].*/\1/p')"

usage=$(rukdiag)
offers '<' "rukdiag $N0 " "rukdiag letters" "$(sed -n 's/^\([A-Za-z]\) [-<].*/\1/p' <<<"$usage")"
offers = "rukdiag $N0 E " "error numbers" "$(sed -n 's/^\t\([0-9]*\) - .*/\1/p' <<<"$usage")"

help=$(ruksim help)
offers = "ruksim " "ruksim commands" "$(sed -n 's/^  ruksim \([a-z]*\).*/\1/p' <<<"$help")"
offers = "ruksim fail $card " "request names" "--clear $(awk '
	/^Requests:/ { on = 1; next } on && /^$/ { exit } on { print $1 }' <<<"$help")"
offers = "ruksim hold $card " "requests to hold" "wait release $(awk '
	/^Requests:/ { on = 1; next } on && /^$/ { exit } on { print $1 }' <<<"$help")"
offers = "ruksim flash $card timing " "timing profiles" "program_us= erase_ms= $(awk '
	/Profiles:$/ { on = 1; next } on && /^[^ ]/ { exit } on && /^  [^ ]/ { print $1 }' <<<"$help")"
offers = "ruksim flash $card " "flash subcommands" "$(awk '
	/^  ruksim flash DIR SUBCOMMAND/ { on = 1; next } on && /^$/ { exit } on { print $1 }' <<<"$help")"
offers = "ruksim flash $card fault " "flash fault kinds" "--clear $(awk '
	/^Flash fault kinds/ { on = 1; next } on && /^[^ ]/ { exit } on && /^  [^ ]/ { print $1 }' <<<"$help")"
offers = "ruksim board $card v2 " "v2 fields" \
	"$(sed -n 's/^ *v2 fields: //p' <<<"$help" | tr -d , | sed 's/\([^ ]*\)/\1=/g')"
offers = "ruksim board $card v1 " "v1 fields" \
	"$(sed -n 's/^ *v1 fields: //p' <<<"$help" | tr -d , | sed 's/\([^ ]*\)/\1=/g')"
offers = "ruksim show $card fw" "fw fields" "fw $(fields 'fw\.' '')"
offers = "ruksim set $card fw." "fw fields" "$(fields 'fw\.' =)"

if command -v ruk_exporter >/dev/null; then
	usage=$(ruk_exporter --help)
	offers = "ruk_exporter " "exporter options" "$(sed -n 's/^  \(--[a-z-]*\).*/\1/p' <<<"$usage")"
	offers = "ruk_exporter --once --format " "exporter formats" \
		"$(sed -n 's/.* --once \[--format \([a-z|]*\)\]$/\1/p' <<<"$usage" | tr '|' ' ')"
else
	echo "note: ruk_exporter not built, its options not compared"
fi

# rukpkg lists its options and image types in its man page, not in its
# output: the script offers the page's lists, and rukpkg takes each.
page=$man/rukpkg.1.scd
page_options() {
	awk -v cmd="$1" '/^\*[a-z]+\* _OUT_/ { on = ($0 ~ "^\\*" cmd "\\*") } /^# / { on = 0 }
		on && /^\t\*--/' "$page" | grep -o '\*--[a-z-]*\*' | tr -d '*'
}
image_options=$(page_options image)
package_options=$(page_options package)
types=$(awk '/^\t\*--type\*/ { on = 1; next } /^\t\*--/ { on = 0 } on' "$page" |
	grep -o '\*[a-z_]*\*' | tr -d '*')
offers = "rukpkg image out.img --" "image options (rukpkg.1)" "$image_options"
offers = "rukpkg package out.pkg --" "package options (rukpkg.1)" "$package_options"
offers = "rukpkg image out.img --type " "image types (rukpkg.1)" "$types"
# Each option is taken (given a value rukpkg may refuse, but never as an
# unknown option), and each type name makes an image; made-up ones are
# refused, so the checks can tell.
takes_option() {
	local cmd=$1 opt=$2 out
	shift 2
	out=$(rukpkg "$cmd" "$tmp/out" --ver v "$@" "$opt" x "$w/fw.img" 2>&1)
	[[ $out != *"unknown option $opt"* ]]
}
# taken WORD COMMAND...: COMMAND succeeds, unless WORD is made up (nosuch).
taken() {
	local word=$1 ok=1 want=1
	shift
	"$@" 2>/dev/null || ok=0
	[[ $word == *nosuch ]] && want=0
	if ((ok == want)); then
		passed=$((passed + 1))
	else
		report live "rukpkg $word" "  $( ((ok)) && echo taken || echo refused ) by rukpkg"
	fi
}
for o in $image_options --nosuch; do taken "$o" takes_option image "$o" --type 0; done
for o in $package_options --nosuch; do taken "$o" takes_option package "$o"; done
for t in $types nosuch; do taken "$t" rukpkg image "$tmp/out" --type "$t" --ver v "$w/fw.img"; done

# --- The helpers every script carries are the same in each -------------------
for helper in _ruk_comp_words _ruk_comp_add _ruk_comp_list _ruk_comp_lines _ruk_comp_paths \
	_ruk_comp_finish _ruk_comp_nodes; do
	first= copies=0
	for f in $scripts; do
		body=$(bash --norc -c 'source "$1" && declare -f "$2"' _ "$comp/$f" "$helper") || continue
		copies=$((copies + 1))
		if [[ -z $first ]]; then
			first=$f ref=$body
		elif [[ $body == "$ref" ]]; then
			passed=$((passed + 1))
		else
			report "$f" "$helper" "  differs from the one in $first:" \
				"$(diff <(echo "$ref") <(echo "$body"))"
		fi
	done
	((copies > 1)) || report scripts "$helper" "  found in $copies script(s)"
done

echo "$passed passed, $failed failed"
((failed == 0))
