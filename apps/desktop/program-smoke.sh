#!/usr/bin/env bash
# Smoke test of the Windows program under Wine: started without a browser, it
# must print its page address (or end cleanly) within 60 seconds.
# Usage: program-smoke.sh WINE_RUNNER PROGRAM.exe
set -uo pipefail
runner=$1
program=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
TARVEX_BROWSER=none setsid bash "$runner" "$program" >"$out" 2>/dev/null &
pid=$!
result=1
for _ in $(seq 1 600); do
  if grep -qE '^http://127\.0\.0\.1:[0-9]+/#token=[0-9a-f]{64}' "$out"; then
    echo "printed: $(head -n 1 "$out")"
    result=0
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    rc=$?
    echo "ended with exit code $rc before printing an address"
    [ "$rc" -eq 0 ] && result=0
    break
  fi
  sleep 0.1
done
[ $result -ne 0 ] && [ ! -s "$out" ] && echo "nothing printed within 60 s"
kill -- -"$pid" 2>/dev/null
wait "$pid" 2>/dev/null
wineserver -k 2>/dev/null || true
exit $result
