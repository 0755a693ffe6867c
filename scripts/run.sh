#!/usr/bin/env bash
# Sets up, builds and starts Quorvel; arguments go to the program
# (for example --home DIR, STARTUP, ONIDE).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh" --brief qvr qvrClose qvr_data
build="${QVR_BUILD_DIR:-$top/build}"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running offscreen (close it with $build/bin/qvrClose)."
  export QT_QPA_PLATFORM=offscreen
  # Nobody could answer the "no sound card" notice: play on the virtual one.
  export QVR_AUDIO_OUTPUT="${QVR_AUDIO_OUTPUT:-virtual}"
fi
exec "$build/bin/qvr" "$@"
