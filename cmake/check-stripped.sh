#!/usr/bin/env bash
# Checks that a Windows executable carries no symbol table (the release
# program is linked with -s).
#   check-stripped.sh EXE   (objdump from $OBJDUMP, else the mingw-w64 one)
set -euo pipefail
exe=${1:?usage: check-stripped.sh EXE}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
symbols=$("$objdump" -t "$exe" | grep -c '^\[' || true)
if [ "$symbols" -ne 0 ]; then
  echo "$exe carries $symbols symbols"
  exit 1
fi
echo "$exe carries no symbol table ($(stat -c %s "$exe") bytes)"
