#!/usr/bin/env bash
# Builds the release hgame-app with its demo content and the app's start bench, and runs it against its own
# nginx on a free loopback port: the time from the app's start to the game's main scene "MineGameMain" and
# to its exit, with a fresh sandbox and with a warm one (nothing to download), against one curl fetching the
# same files (nginx's access log names them). Goal: the warm start within 2x of curl's time.
# Usage: bench/run_app_start_bench.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps
cmake --preset bench >/dev/null
cmake --build --preset bench --target app_start_bench hgame-app >/dev/null
exec build/bench/bench/app_start_bench "${@:-5}"
