#!/usr/bin/env bash
# The engine knows nothing of the game: nothing under engine/ includes game/.
set -euo pipefail
cd "$(dirname "$0")/.."
if grep -rnE '#\s*include\s*[<"]game/' engine/; then
  echo "check-layering: engine/ must not include game/ (lines above)" >&2
  exit 1
fi
echo "check-layering: engine/ includes nothing from game/"
