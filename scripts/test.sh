#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: the Linux
# tests (also under the address and undefined-behaviour sanitizers, and the
# back-end's property tests under ThreadSanitizer), the Windows tests under
# Wine, and the page's tests. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${TARVEX_JOBS:-$(nproc)}

bash scripts/install-deps.sh || { echo "FAIL: dependency install"; exit 1; }

failures=()
log_dir=$root/build/logs
mkdir -p "$log_dir"
export TARVEX_UI_LOGS=$log_dir/ui

# The program embeds the page's build, so the page is built first.
if [ -f apps/desktop/ui/package.json ]; then
  echo "== Page build"
  bash scripts/test-ui.sh --build-only || failures+=("page build")
fi

build() {
  local preset=$1
  cmake --preset "$preset" >"$log_dir/configure-$preset.log" 2>&1 &&
    cmake --build --preset "$preset" -j "$jobs" >"$log_dir/build-$preset.log" 2>&1
}

# Runs a preset's tests, prints ctest's summary lines and notes a failure
# under `label`.
run_ctest() {
  local preset=$1 label=$2
  shift 2
  local log=$log_dir/ctest-$preset.log
  ctest --preset "$preset" "$@" 2>&1 | tee "$log" | grep -E "tests passed|tests failed|\*\*\*Failed|\*\*\*Timeout" || true
  grep -q "100% tests passed" "$log" || {
    failures+=("$label")
    # A failed test's own output is in the log: GoogleTest's failures and
    # the browser tests' FAIL lines with their first lines of stack.
    grep -E "FAILED|Failure|^  FAIL " -A6 "$log" | head -n 80
  }
}

# Both targets build side by side; each test run starts when its build ends.
build linux & linux_build=$!
build windows & windows_build=$!

if wait $linux_build; then
  # The same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
  # built while the Linux tests run and the Windows build goes on.
  build linux-sanitize & sanitize_build=$!
  echo "== Linux tests"
  run_ctest linux "linux tests" -j "$jobs"
  linux_built=true
else
  tail -n 40 "$log_dir/build-linux.log" "$log_dir/configure-linux.log" 2>/dev/null
  failures+=("linux build")
  linux_built=false
fi

# The page's tests drive the real Linux program while Wine runs beside them.
ui_status=0
if [ -f apps/desktop/ui/package.json ]; then
  program=$root/build/linux/apps/desktop/tarvex
  if $linux_built && [ -x "$program" ]; then export TARVEX_PROGRAM=$program; fi
  bash scripts/test-ui.sh >"$log_dir/ui-tests.log" 2>&1 & ui_tests=$!
fi

if wait $windows_build; then
  echo "== Windows tests under Wine"
  run_ctest windows "windows tests"
else
  tail -n 40 "$log_dir/build-windows.log" "$log_dir/configure-windows.log" 2>/dev/null
  failures+=("windows build")
fi

if [ -n "${sanitize_build:-}" ]; then
  sanitize_built=false
  wait $sanitize_build && sanitize_built=true
  # The back-end tests under ThreadSanitizer, built while the sanitizer tests run.
  build linux-tsan & tsan_build=$!
  if $sanitize_built; then
    echo "== Linux tests with sanitizers"
    run_ctest linux-sanitize "sanitizer tests" -j "$jobs"
  else
    tail -n 40 "$log_dir/build-linux-sanitize.log" "$log_dir/configure-linux-sanitize.log" 2>/dev/null
    failures+=("sanitizer build")
  fi
  if wait $tsan_build; then
    echo "== Back-end tests with ThreadSanitizer"
    run_ctest linux-tsan "thread sanitizer tests" -j "$jobs"
  else
    tail -n 40 "$log_dir/build-linux-tsan.log" "$log_dir/configure-linux-tsan.log" 2>/dev/null
    failures+=("thread sanitizer build")
  fi
fi

if [ -n "${ui_tests:-}" ]; then
  wait $ui_tests; ui_status=$?
  echo "== Page tests"
  cat "$log_dir/ui-tests.log"
  [ $ui_status -eq 0 ] || failures+=("page tests")
fi

if [ ${#failures[@]} -ne 0 ]; then
  echo "FAIL: ${failures[*]}"
  exit 1
fi
echo "PASS: all tests"
