#!/bin/sh
# Builds the format fuzz target with clang (libFuzzer, ASan, UBSan) and runs
# it from the seed corpus for a bounded time. Usage: scripts/fuzz.sh [seconds]
set -eu
secs=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/build-fuzz"
mkdir -p "$out/corpus"
cp "$top"/tests/fuzz/corpus/* "$out/corpus/"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
	-Wall -Wextra -Werror -I"$top/include" -I"$top/lib/include" -I"$top/lib/src" \
	"$top/tests/fuzz/fuzz_formats.cpp" "$top/lib/src/ruk_format.cpp" \
	"$top/lib/src/ruk_image_check.cpp" "$top/lib/src/ruk_log.cpp" \
	"$top/lib/src/ruk_log_default.cpp" \
	-o "$out/fuzz_formats"
status=0
"$out/fuzz_formats" -max_total_time="$secs" -max_len=65536 -print_final_stats=1 \
	"$out/corpus" >"$out/fuzz.log" 2>&1 || status=$?
tail -n 15 "$out/fuzz.log"
exit $status
