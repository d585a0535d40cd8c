#!/usr/bin/env bash
# Layering rules:
#  1. The engine knows nothing of the game: nothing under engine/ includes game/.
#  2. A header under game/ includes only engine headers, headers of its own
#     subsystem and the game's shared types; subsystems reach each other from
#     their sources.
#  3. Game code uses the engine's image codec and cryptography module, never
#     an image library (libpng, libjpeg, SDL_image) or OpenSSL directly.
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0

if grep -rnE '#\s*include\s*[<"]game/' engine/; then
  echo "check-layering: engine/ must not include game/ (lines above)" >&2
  fail=1
fi

# Shared types any game header may include (game/core/*Types.h), and base
# classes that other subsystems derive from: GroundCheck (the figure's and the
# vehicles' parts) and Ground (props that are ground, such as the piston).
shared='^game/core/[A-Za-z]*Types\.h$|^game/ragdoll/GroundCheck\.h$|^game/ragdoll/Ground\.h$'
while IFS= read -r header; do
  subsystem=$(echo "$header" | cut -d/ -f2)
  while IFS= read -r line; do
    included=$(echo "$line" | sed -E 's/.*#\s*include\s*"([^"]+)".*/\1/')
    case "$included" in
      game/"$subsystem"/*) ;;
      game/*)
        if ! echo "$included" | grep -qE "$shared"; then
          echo "$header: $line" >&2
          fail=1
        fi
        ;;
    esac
  done < <(grep -E '^\s*#\s*include\s*"game/' "$header" || true)
done < <(find game -name '*.h' | sort)
[ "$fail" = 0 ] || echo "check-layering: a game header includes another subsystem's header (lines above)" >&2

if grep -rnE '#\s*include\s*[<"](SDL_image\.h|png\.h|jpeglib\.h|openssl/)' game/; then
  echo "check-layering: game/ must use engine/render/ImageCodec.h and engine/core/Crypto.h (lines above)" >&2
  fail=1
fi

[ "$fail" = 0 ] || exit 1
echo "check-layering: engine/ includes nothing from game/; game headers include no other subsystem; game/ uses no image or crypto library directly"
