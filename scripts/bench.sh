#!/usr/bin/env bash
# Builds the release preset (the page first, which the program embeds) and
# runs every benchmark; each prints its figures beside the floor they are
# measured against. Nothing here passes or fails on a time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TARVEX_JOBS:-$(nproc)}
bash scripts/install-deps.sh
bash scripts/test-ui.sh --build-only
cmake --preset release >/dev/null
# Every benchmark of the bench folder (and what they start, the program included).
cmake --build --preset release -j "$jobs" --target bench/all
for bench in build/release/bench/tarvex_bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
