#!/usr/bin/env bash
# Runs a Windows executable under Wine in $WINEPREFIX; `--boot` makes the prefix.
# Window tests need an X display: when there is none, the command runs inside
# xvfb-run with the prefix's wineserver started under that display (the first
# free one from $TARVEX_WINE_DISPLAY, so that prefixes run side by side do not
# race for the same one).
set -euo pipefail
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || command -v wine)
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64

if [ "${1:-}" = "--boot" ]; then
  rm -rf "$WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  # A crashing test must fail at once, not wait on Wine's debugger.
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d "" /f >/dev/null 2>&1 || true
  "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1 || true
  wineserver -w || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix at $WINEPREFIX" >&2; exit 1; }
  exit 0
fi

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -n "${TARVEX_WINE_DISPLAY:-99}" bash -c 'wineserver -k 2>/dev/null || true; "$0" "$@"; rc=$?; wineserver -k 2>/dev/null || true; exit $rc' "$wine" "$@"
fi
exec "$wine" "$@"
