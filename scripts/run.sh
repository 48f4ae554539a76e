#!/usr/bin/env bash
# Installs what is missing, builds the page and then the Linux program (which
# embeds the page's build), and starts it on the simulated machine; it prints
# the page's address. Its data folder is build/run/Tarvex (APPDATA/Tarvex
# when APPDATA is set), so the checkout stays as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TARVEX_JOBS:-$(nproc)}
bash scripts/install-deps.sh
bash scripts/test-ui.sh --build-only
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target tarvex
export APPDATA=${APPDATA:-$PWD/build/run}
exec build/linux/apps/desktop/tarvex "$@"
