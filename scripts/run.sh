#!/usr/bin/env bash
# Installs what is missing, builds the page and then the Linux program (which
# embeds the page's build), and starts it on the simulated machine; it prints
# the page's address.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TARVEX_JOBS:-$(nproc)}
bash scripts/install-deps.sh
bash scripts/test-ui.sh --build-only
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target tarvex
exec build/linux/apps/desktop/tarvex "$@"
