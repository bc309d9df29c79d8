#!/usr/bin/env bash
# Times the manifest parser against awk over the same 100,000-entry manifest file, in one run, and prints
# the ratios (goal: the parser at least 3x faster). awk is timed as a whole process; the parser both as a
# whole process (start, read, parse, exit) and in process (read the file and parse it, warm allocator).
# The best of several runs counts. Then runs all the in-process benchmarks.
# Usage: bench/run_manifest_bench.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-7}"
cmake --preset bench >/dev/null
cmake --build --preset bench --target patch_manifest_bench >/dev/null
bench=build/bench/bench/patch_manifest_bench

file=$(mktemp --suffix=.manifest)
trap 'rm -f "$file"' EXIT
"$bench" --write-manifest "$file"
echo "manifest: $(( $(wc -l < "$file") - 1 )) entries, $(wc -c < "$file") bytes"

# Best wall time of a command over $runs runs, in microseconds; its output must equal $2.
best_us() {
  local expect="$1"; shift
  local best=""
  for _ in $(seq "$runs"); do
    local t0 t1 out
    t0=$(date +%s%N)
    out=$("$@")
    t1=$(date +%s%N)
    [ "$out" = "$expect" ] || { echo "unexpected output from $*: $out" >&2; exit 1; }
    local us=$(( (t1 - t0) / 1000 ))
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo "$best"
}

lines=$(( $(wc -l < "$file") ))
awk_us=$(best_us "$lines" awk -F'|' '{n++} END {print n}' "$file")
# awk counts the header too; the parser reports entries.
ours_us=$(best_us "$(( lines - 1 ))" "$bench" --parse-file "$file")

inproc_ms=$(HGAME_MANIFEST_FILE="$file" "$bench" --benchmark_filter='^BM_ReadAndParseFile$' \
  --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null | awk -F, '/^"BM_ReadAndParseFile"/ { print $3 }')

echo "awk -F'|' '{n++}' (process):              ${awk_us} us"
echo "parser: read + parse (process):           ${ours_us} us"
echo "parser: read + parse (in process):        ${inproc_ms} ms"
awk -v a="$awk_us" -v o="$ours_us" -v i="$inproc_ms" 'BEGIN {
  printf "ratio awk / parser, whole processes:     %.2fx\n", a / o
  printf "ratio awk / parser in process:           %.2fx (goal >= 3x)\n", a / (i * 1000)
}'
echo
HGAME_MANIFEST_FILE="$file" "$bench" --benchmark_min_time=0.5
