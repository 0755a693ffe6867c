#!/usr/bin/env bash
# Configures and builds Quorvel into build/ (or $QVR_BUILD_DIR).
#
#   scripts/build.sh [-DNAME=VALUE...] [--brief] [TARGET...]
#
# -D options go to CMake; TARGETs limit the build to what they need (all by
# default). --brief shows the build's progress on one line, and what the
# compiler says in full.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BUILD_DIR:-$top/build}"
defines=()
targets=()
brief=""
for a in "$@"; do
  case "$a" in
    -D*) defines+=("$a") ;;
    --brief) brief=yes ;;
    *) targets+=("$a") ;;
  esac
done
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # ccache caches sources compiled over a precompiled header only with
  # these (its manual, "Precompiled headers"); kept beside the user's own.
  sloppy="$(ccache -k sloppiness 2>/dev/null | tr -d ' ' || true)"
  for s in pch_defines time_macros include_file_mtime include_file_ctime; do
    [[ ",$sloppy," == *",$s,"* ]] || sloppy="${sloppy:+$sloppy,}$s"
  done
  export CCACHE_SLOPPINESS="$sloppy"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${defines[@]}" >/dev/null
target_args=()
if [ ${#targets[@]} -gt 0 ]; then target_args=(--target "${targets[@]}"); fi
if [ -z "$brief" ]; then
  exec cmake --build "$build" "${target_args[@]}"
fi

# Ninja's "[n/N] ..." lines become one line of progress; anything else (a
# warning, an error) is shown as it comes.
progress() {
  local line shown=-1 pct
  while IFS= read -r line; do
    if [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      pct=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
      if [ -t 2 ]; then
        printf '\rBuilding: %3d%% (%s/%s)' "$pct" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" >&2
      elif [ $((pct / 25)) -gt "$shown" ]; then
        shown=$((pct / 25))
        printf 'Building: %d%%\n' "$pct" >&2
      fi
    elif [ -n "$line" ] && [[ "$line" != "ninja: no work to do." ]]; then
      [ -t 2 ] && printf '\n' >&2
      printf '%s\n' "$line" >&2
    fi
  done
  [ -t 2 ] && [ "$shown" -ge -1 ] && printf '\n' >&2
  return 0
}
set +e
cmake --build "$build" "${target_args[@]}" 2>&1 | progress
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then echo "The build failed (see above)." >&2; fi
exit "$status"
