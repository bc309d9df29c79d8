#!/usr/bin/env bash
# Builds the download bench and runs it against its own nginx on a free loopback port: one 200 MiB file and
# 256 files of 4 MiB through DownloadManager under Player::Run, against curl -o and
# curl --parallel --parallel-max 20 in the same run, and the 200 MiB file as one web request, each at 30, 60
# and 120 frames a second (or the rates given with --fps N). Prints wall times, the longest and
# 99th-percentile frame, peak memory, and the wall time at the lowest rate over the highest. Goals at 60 fps:
# the single file and the set within 1.1x of curl's wall time, no frame longer than 20 ms; the wall time
# within 10% between 30 and 120 fps. The bench writes about 1.2 GB to the temporary folder and removes it
# afterwards.
# Usage: bench/run_download_bench.sh [rounds] [--big MiB] [--files N] [--file-mib MiB] [--fps N]...
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps
cmake --preset bench >/dev/null
cmake --build --preset bench --target download_bench >/dev/null
exec build/bench/bench/download_bench "${@:-5}"
