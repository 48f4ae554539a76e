#!/usr/bin/env bash
# Smoke test of the Windows program under Wine: started without a browser, it
# must print its page address within 60 seconds and then answer a command
# (dashboard_status, read from Wine's registry and WMI) over that address.
# Usage: program-smoke.sh WINE_RUNNER PROGRAM.exe
set -uo pipefail
runner=$1
program=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
TARVEX_BROWSER=none setsid bash "$runner" "$program" >"$out" 2>/dev/null &
pid=$!

# POSTs one command to the loopback server as the page does; prints the reply.
call() {
  local port=$1 token=$2 name=$3
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'POST /ipc/%s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nX-Tarvex-Token: %s\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}' \
    "$name" "$port" "$token" >&3
  timeout 60 cat <&3
  exec 3<&-
}

result=1
address=
for _ in $(seq 1 600); do
  address=$(grep -oE '^http://127\.0\.0\.1:[0-9]+/#token=[0-9a-f]{64}' "$out" | head -n 1)
  [ -n "$address" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "ended with exit code $? before printing an address"
    break
  fi
  sleep 0.1
done
if [ -n "$address" ]; then
  echo "printed: $address"
  port=${address#http://127.0.0.1:}
  port=${port%%/*}
  reply=$(call "$port" "${address##*token=}" dashboard_status | tr -d '\r')
  if head -n 1 <<<"$reply" | grep -q '^HTTP/1.1 200' && grep -q '"groups":\[{"id":"timer"' <<<"$reply"; then
    echo "dashboard_status answered"
    result=0
  else
    echo "dashboard_status was not answered: $(head -c 300 <<<"$reply")"
  fi
elif [ ! -s "$out" ]; then
  echo "nothing printed within 60 s"
fi
kill -- -"$pid" 2>/dev/null
wait "$pid" 2>/dev/null
wineserver -k 2>/dev/null || true
exit $result
