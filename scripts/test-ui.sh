#!/usr/bin/env bash
# Builds the page and runs its tests: the build's file set, Vitest, and the
# browser tests. Prints each runner's summary and exits non-zero on a failure.
# TARVEX_PROGRAM, when set, names the built Linux program the browser tests
# drive instead of the mock back end. With --build-only it installs and builds
# the page and stops (the program embeds that build).
set -uo pipefail
build_only=false
[ "${1:-}" = "--build-only" ] && build_only=true
ui="$(cd "$(dirname "$0")/../apps/desktop/ui" && pwd)"
cd "$ui"
logs=${TARVEX_UI_LOGS:-$ui/test-results/logs}
mkdir -p "$logs"
failures=()

# npm ci only when node_modules is missing or was installed from another lock.
lock_sum=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ ! -d node_modules ] || [ "$(cat node_modules/.tarvex-lock 2>/dev/null)" != "$lock_sum" ]; then
  if npm ci --no-audit --no-fund >"$logs/npm-ci.log" 2>&1; then
    echo "$lock_sum" >node_modules/.tarvex-lock
  else
    tail -n 30 "$logs/npm-ci.log"
    echo "FAIL: npm ci"
    exit 1
  fi
fi

if npm run build >"$logs/build.log" 2>&1; then
  node scripts/check-dist.mjs || failures+=("page file set")
else
  tail -n 40 "$logs/build.log"
  echo "FAIL: page build"
  exit 1
fi
$build_only && exit "${#failures[@]}"

npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json" >"$logs/vitest.log" 2>&1
vitest_rc=$?
node -e '
  const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  console.log(`vitest: ${r.numPassedTests} passed, ${r.numFailedTests} failed`);
' "$logs/vitest.json" 2>/dev/null || echo "vitest: no result"
if [ $vitest_rc -ne 0 ]; then
  grep -E "FAIL|AssertionError|Error:" -A8 "$logs/vitest.log" | head -n 80
  failures+=("vitest")
fi

if [ -f e2e/run.mjs ]; then
  node e2e/run.mjs 2>&1 | tee "$logs/e2e.log" | grep -E "^(e2e:|  (ok|FAIL) )" || true
  grep -qE "^e2e: [0-9]+ passed, 0 failed(, [0-9]+ skipped)?$" "$logs/e2e.log" || {
    grep -vE "^  ok " "$logs/e2e.log" | tail -n 40
    failures+=("e2e")
  }
fi

if [ ${#failures[@]} -ne 0 ]; then
  echo "FAIL: ${failures[*]}"
  exit 1
fi
echo "PASS: page"
