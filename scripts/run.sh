#!/usr/bin/env bash
# Installs what is missing, builds the Linux program and starts it on the
# simulated machine; it prints the page's address.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"
if [ -x build/linux/apps/desktop/tarvex ]; then
  exec build/linux/apps/desktop/tarvex "$@"
fi
echo "The program is not built yet; running the engine's tests instead."
exec build/linux/engine/tarvex_engine_tests
