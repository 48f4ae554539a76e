#!/usr/bin/env bash
# Starts Tarvex with scripts/run.sh as a newcomer does: from a fresh clone,
# without APPDATA and without a display. Its install and build steps are
# stood in for and the built program is put where the build leaves it. Every
# address it prints must carry the page's token, and the clone's `git status`
# must stay clean once it has quit.
#   run_sh_test.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?usage: run_sh_test.sh PROGRAM}")
repository=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

clone=$work/clone
mkdir -p "$clone/scripts" "$clone/build/linux/apps/desktop" "$work/bin"
cp "$repository/scripts/run.sh" "$repository/.gitignore" "$clone/"
mv "$clone/run.sh" "$clone/scripts/"
for stand_in in "$clone/scripts/install-deps.sh" "$clone/scripts/test-ui.sh" "$work/bin/cmake"; do
  printf '#!/bin/sh\n' >"$stand_in"
  chmod +x "$stand_in"
done
ln -s "$program" "$clone/build/linux/apps/desktop/tarvex"
git -C "$clone" init -q
git -C "$clone" add -A
git -C "$clone" -c user.name=test -c user.email=test@invalid commit -qm clone

# run.sh ends in the program itself, so $pid is the program's.
(cd "$clone" && exec env -u APPDATA -u LOCALAPPDATA -u DISPLAY -u WAYLAND_DISPLAY -u TARVEX_BROWSER \
  PATH="$work/bin:/usr/bin:/bin" bash scripts/run.sh >"$work/out" 2>"$work/err") &
pid=$!
for _ in $(seq 600); do
  grep -q . "$work/out" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
start=$(head -n 1 "$work/out")
kill -TERM "$pid"
wait "$pid" || true
pid=

failed=0
if [[ ! $start =~ ^http://127\.0\.0\.1:[0-9]+/#token=[0-9a-f]+$ ]]; then
  echo "run.sh printed no start address: '$start'"
  failed=1
fi
# Without a display the program also says on standard error where the page is.
addresses=$(grep -ohE 'http://[^ )"]*' "$work/out" "$work/err" || true)
if [ "$(grep -c . <<<"$addresses")" -lt 2 ]; then
  echo "run.sh printed the address only once; standard error: $(cat "$work/err")"
  failed=1
fi
while read -r address; do
  if [ "$address" != "$start" ]; then
    echo "run.sh printed $address, not the page's address $start"
    failed=1
  fi
done <<<"$addresses"
status=$(git -C "$clone" status --porcelain --untracked-files=all)
if [ -n "$status" ]; then
  echo "run.sh left the clone changed:"
  echo "$status"
  failed=1
fi
[ $failed -eq 0 ] && echo "run.sh printed only $start and left the clone as it was"
exit $failed
