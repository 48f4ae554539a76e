#!/usr/bin/env bash
# End-to-end test of the Windows program under Wine: the page's browser-test
# harness starts tarvex.exe once in $WINEPREFIX through the program driver,
# checks it over HTTP against what Wine's own tools read, runs the page's
# tests marked for Wine against it in Chromium, and quits it from the tray.
# Usage: program-e2e.sh WINE_RUNNER PROGRAM.exe DRIVER.exe
set -uo pipefail
# Every Wine process of the run shares one X display (the tray and the
# windows need one), with the prefix's wineserver started under it.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a bash "$0" "$@"
fi
ui=$(cd "$(dirname "$0")/ui" && pwd)
if [ ! -d "$ui/node_modules/playwright-core" ]; then
  echo "the page's packages are missing: run npm ci in $ui (scripts/test-ui.sh does)"
  exit 1
fi
export TARVEX_WINE=$1 TARVEX_WINE_PROGRAM=$2 TARVEX_WINE_DRIVER=$3
export TARVEX_E2E_RESULTS=$ui/test-results/wine
wineserver -k 2>/dev/null || true
node "$ui/e2e/run.mjs"
rc=$?
wineserver -k 2>/dev/null || true
exit $rc
