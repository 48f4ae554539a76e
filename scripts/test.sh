#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: the Linux
# tests under the address and undefined-behaviour sanitizers (the back-end's
# concurrent property sequences also under ThreadSanitizer), the Windows tests
# under Wine, and the page's tests against the sanitizer build's program.
# Prints each stage's time and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${TARVEX_JOBS:-$(nproc)}
log_dir=$root/build/logs
mkdir -p "$log_dir"
rm -f "$log_dir"/stage-*.txt "$log_dir"/failed-*.txt "$log_dir"/compile-*.txt
export TARVEX_UI_LOGS=$log_dir/ui
started=$(date +%s)

# Runs a command as one stage: its time goes to the stage table, its failure
# to the failure list, both as files so that stages in the background count.
stage() {
  local label=$1
  shift
  local begun
  begun=$(date +%s)
  "$@"
  local status=$?
  printf '%-44s %5d s\n' "$label" $(($(date +%s) - begun)) >"$(mktemp "$log_dir/stage-$begun-XXXXXX.txt")"
  [ $status -eq 0 ] || echo "$label" >"$(mktemp "$log_dir/failed-XXXXXX.txt")"
  return $status
}

build() {
  local preset=$1
  cmake --preset "$preset" >"$log_dir/configure-$preset.log" 2>&1 &&
    cmake --build --preset "$preset" -j "$jobs" >"$log_dir/build-$preset.log" 2>&1 || {
    tail -n 40 "$log_dir/build-$preset.log" "$log_dir/configure-$preset.log" 2>/dev/null
    return 1
  }
  compile_time "$preset" >"$log_dir/compile-$preset.txt"
}

# The compile steps of a preset's build, summed from ninja's log (each step's
# wall time, so steps that ran side by side each count whole; a step built
# again counts once, at its last time).
compile_time() {
  local preset=$1
  awk -v preset="$preset" '
    !/^#/ && $4 ~ /\.(o|obj|gch)$/ { took[$4] = ($2 - $1) / 1000 }
    END {
      for (step in took) { sum += took[step]; steps++ }
      printf "%-24s %4d compile steps, %6d s summed\n", preset, steps, sum
    }
  ' "$root/build/$preset/.ninja_log"
}

# Runs a preset's tests and prints ctest's summary lines; on a failure, the
# failed tests' own output (GoogleTest's failures and the browser tests' FAIL
# lines with their first lines of stack).
run_ctest() {
  local preset=$1
  shift
  local log=$log_dir/ctest-$preset.log
  ctest --preset "$preset" "$@" >"$log" 2>&1
  grep -E "tests passed|tests failed|\*\*\*Failed|\*\*\*Timeout" "$log"
  grep -q "100% tests passed" "$log" || {
    grep -E "FAILED|Failure|^  FAIL " -A6 "$log" | head -n 80
    return 1
  }
}

stage "install" bash scripts/install-deps.sh || { echo "FAIL: dependency install"; exit 1; }

# The program embeds the page's build, so the page is built first.
stage "page build" bash scripts/test-ui.sh --build-only

# The Windows chain: its build, then its tests under Wine, with the
# ThreadSanitizer build of the back end's concurrent sequences and their run
# beside them (the Windows build ends first, so the cores it leaves go there).
windows_chain() {
  stage "Windows build" build windows || return 1
  {
    stage "ThreadSanitizer build" build linux-tsan >"$log_dir/summary-tsan-build.txt" &&
      stage "ThreadSanitizer tests" run_ctest linux-tsan -j "$jobs" >"$log_dir/summary-tsan.txt"
  } &
  local tsan=$!
  stage "Windows tests under Wine" run_ctest windows >"$log_dir/summary-windows.txt"
  wait $tsan
}

# The Linux chain: one build, under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every Linux test; the page's browser tests
# drive its program beside them.
linux_chain() {
  stage "Linux build (sanitizers)" build linux-sanitize || return 1
  TARVEX_PROGRAM=$root/build/linux-sanitize/apps/desktop/tarvex \
    stage "page tests" bash scripts/test-ui.sh >"$log_dir/ui-tests.log" 2>&1 &
  local ui_tests=$!
  stage "Linux tests (sanitizers)" run_ctest linux-sanitize -j "$jobs" >"$log_dir/summary-linux.txt"
  wait $ui_tests
}

windows_chain & windows=$!
linux_chain & linux=$!
wait $linux
wait $windows

for part in linux tsan-build tsan windows; do
  [ -s "$log_dir/summary-$part.txt" ] || continue
  echo "== $part"
  cat "$log_dir/summary-$part.txt"
done
if [ -f "$log_dir/ui-tests.log" ]; then
  echo "== page tests"
  cat "$log_dir/ui-tests.log"
fi

echo "== compile"
cat "$log_dir"/compile-*.txt 2>/dev/null
echo "== stages"
cat "$log_dir"/stage-*.txt
printf '%-44s %5d s\n' "total" $(($(date +%s) - started))

failed=$(cat "$log_dir"/failed-*.txt 2>/dev/null | paste -sd, -)
if [ -n "$failed" ]; then
  echo "FAIL: $failed"
  exit 1
fi
echo "PASS: all tests"
