#!/usr/bin/env bash
# Times the manifest parser against awk over the same 100,000-entry manifest file, in one run, and prints
# the ratios (goal: the parser at least 3x faster). Both tools run as whole processes on the manifest and on
# an empty file; the empty-file run is each tool's own start-up and exit, so "file work" (manifest minus
# empty) compares just reading and splitting the file, both in a fresh process with cold memory. The
# parser is also timed in process (a warm allocator, the file read and parsed again and again) for
# reference; that figure is not like for like with a whole awk process. Rounds alternate the commands so
# a change of machine load falls on all of them; the best of the rounds counts, the spread is shown.
# Usage: bench/run_manifest_bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-15}"
cmake --preset bench >/dev/null
cmake --build --preset bench --target patch_manifest_bench >/dev/null
bench=build/bench/bench/patch_manifest_bench

file=$(mktemp --suffix=.manifest)
empty=$(mktemp --suffix=.manifest)
times=$(mktemp)
trap 'rm -f "$file" "$empty" "$times"' EXIT
"$bench" --write-manifest "$file"
lines=$(( $(wc -l < "$file") ))
echo "manifest: $(( lines - 1 )) entries, $(wc -c < "$file") bytes; $rounds rounds"

# Runs a command once and appends "<key> <microseconds>" to $times; its output must equal $2. The clock is
# the shell's own ($EPOCHREALTIME), and the output goes to a file, so no extra process is timed.
out=$(mktemp)
trap 'rm -f "$file" "$empty" "$times" "$out"' EXIT
run() {
  local key="$1" expect="$2"; shift 2
  local t0 t1
  t0=${EPOCHREALTIME/./}
  "$@" > "$out" 2>/dev/null
  t1=${EPOCHREALTIME/./}
  [ "$(cat "$out")" = "$expect" ] || { echo "unexpected output from $*: $(cat "$out")" >&2; exit 1; }
  echo "$key $(( t1 - t0 ))" >> "$times"
}

for _ in $(seq "$rounds"); do
  # awk counts the header too; the parser reports entries.
  run awk "$lines" awk -F'|' '{n++} END {print n}' "$file"
  run awk0 "" awk -F'|' '{n++} END {print n}' "$empty"
  run ours "$(( lines - 1 ))" "$bench" --parse-file "$file"
  run ours0 "0" "$bench" --parse-file "$empty"
done

# best / median per key, in microseconds; sort(1) orders the times, so any POSIX awk (Debian's mawk too)
# reads the result.
stat() { awk -v k="$1" '$1 == k { print $2 }' "$times" | sort -n | awk -v f="$2" '{ v[++n] = $1 } END {
  if (f == "best") print v[1]; else print v[int((n + 1) / 2)] }'; }
awk_us=$(stat awk best); awk0_us=$(stat awk0 best); ours_us=$(stat ours best); ours0_us=$(stat ours0 best)

inproc_ms=$(HGAME_MANIFEST_FILE="$file" "$bench" --benchmark_filter='^BM_ReadAndParseFile$' \
  --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_ReadAndParseFile"/ { print $3 }')

printf "%-44s best %6d us   median %6d us\n" "awk -F'|' '{n++}' over the manifest:" "$awk_us" "$(stat awk median)"
printf "%-44s best %6d us   median %6d us\n" "awk over an empty file (start-up, exit):" "$awk0_us" "$(stat awk0 median)"
printf "%-44s best %6d us   median %6d us\n" "parser over the manifest (read + parse):" "$ours_us" "$(stat ours median)"
printf "%-44s best %6d us   median %6d us\n" "parser over an empty file (start-up, exit):" "$ours0_us" "$(stat ours0 median)"
printf "%-44s %9.0f us\n" "parser in process (read + parse, warm heap):" "$(awk -v i="$inproc_ms" 'BEGIN { print i * 1000 }')"
echo
awk -v a="$awk_us" -v a0="$awk0_us" -v o="$ours_us" -v o0="$ours0_us" -v i="$inproc_ms" 'BEGIN {
  printf "ratio awk / parser, whole processes:            %.2fx\n", a / o
  printf "ratio awk / parser, file work (minus empty):    %.2fx  <- the figure for the goal (>= 3x)\n", (a - a0) / (o - o0)
  printf "ratio awk process / parser in process:          %.2fx  (reference only: unequal scopes)\n", a / (i * 1000)
}'
echo
HGAME_MANIFEST_FILE="$file" "$bench" --benchmark_min_time=0.5
