#!/usr/bin/env bash
# Configures and builds one preset (default: release). Usage: scripts/build.sh [preset]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/install-deps.sh
# TW_WERROR=ON (as CI sets it) turns compiler warnings into errors.
cmake --preset "$preset" -DTW_WERROR="${TW_WERROR:-OFF}" >/dev/null
cmake --build --preset "$preset" -j "${TW_JOBS:-$(nproc)}"
