#!/usr/bin/env bash
# Times a first build on a fresh clone, with nothing in the compiler cache:
#   demo_build   scripts/demo.sh from its start until the build is done
#   call1        scripts/demo.sh from its start until "Call 1 recorded."
#   demo_cpu     processor seconds (user + system) of the whole demo; nearly
#                all of it is the build, and it varies far less than the
#                wall-clock figures when other work shares the machine
#   tests_build  scripts/build.sh after the demo: the rest of the test suite
#   touch_cpp    rebuild of qvr after touching one source file of the engine
#   touch_h      rebuild of qvr after touching one header of the engine
# The last three come with their processor seconds too (*_cpu). Packages
# must be installed already (scripts/setup.sh): their installation is not in
# these figures.
#
#   bench/first_build.sh [--runs N] [--demo-only] [--keep] [REV...]
#
# Each REV (default HEAD) is cloned afresh for every run; with more than one
# the revisions take turns (A B A B ...), so that a machine whose load drifts
# weighs on each alike. One line per run goes to standard output, the
# medians at the end; the clones and their logs are deleted unless --keep.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

runs=1
demo_only=""
keep=""
revs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="${2:-}"; shift 2 || { echo "first_build.sh: --runs needs a number" >&2; exit 2; } ;;
    --demo-only) demo_only=yes; shift ;;
    --keep) keep=yes; shift ;;
    -h|--help) sed -n '2,17s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "first_build.sh: unknown option $1" >&2; exit 2 ;;
    *) revs+=("$1"); shift ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "first_build.sh: --runs needs a number of 1 or more" >&2; exit 2; }
[ ${#revs[@]} -gt 0 ] || revs=(HEAD)
for i in "${!revs[@]}"; do
  revs[i]="$(git -C "$top" rev-parse --short "${revs[i]}^{commit}")"
done

work="$(mktemp -d "${TMPDIR:-/tmp}/first-build.XXXXXX")"
if [ -z "$keep" ]; then trap 'rm -rf "$work"' EXIT; fi
export CCACHE_DISABLE=1
unset DISPLAY WAYLAND_DISPLAY
now() { echo "${EPOCHREALTIME/[.,]/}"; }  # microseconds
secs() { printf '%d.%d' $(($1 / 1000000)) $(($1 / 100000 % 10)); }

# Seconds (as microseconds) from START until the first line of FILE matching
# PATTERN, from the time stamps the reader below put in front of each line.
stamp_of() { awk -v p="$2" 'index($0, p) { print $1; exit }' "$1"; }

# Processor seconds (user + system) from a /usr/bin/time file of '%e %U %S'.
cpu_of() { awk '{ printf "%.1f", $2 + $3 }' "$1"; }

# NAME: scripts/build.sh [TARGET...] in the clone DIR; adds its wall-clock
# and processor seconds to the run's line.
timed() {
  local dir="$1" name="$2"
  shift 2
  QVR_BUILD_DIR="$dir/build" /usr/bin/time -f '%e %U %S' -o "$dir.$name.time" \
    "$dir/scripts/build.sh" "$@" >>"$dir.build.log" 2>&1
  line+=" $name=$(awk '{ print $1 }' "$dir.$name.time") ${name}_cpu=$(cpu_of "$dir.$name.time")"
}

one_run() {
  local rev="$1" dir="$2"
  git clone --quiet --no-hardlinks "$top" "$dir"
  git -C "$dir" checkout --quiet "$rev"
  local log="$dir.demo.log" start status
  start="$(now)"
  set +e
  /usr/bin/time -f '%e %U %S' -o "$dir.demo.time" \
    "$dir/scripts/demo.sh" --calls 1 --home "$dir.home" 2>&1 | while IFS= read -r line; do
    printf '%s %s\n' "$(($(now) - start))" "$line"
  done >"$log"
  status=${PIPESTATUS[0]}
  set -e
  local built call1
  built="$(stamp_of "$log" "Setting the modem up")"
  call1="$(stamp_of "$log" "Call 1 recorded.")"
  if [ "$status" -ne 0 ] || [ -z "$call1" ]; then
    echo "first_build.sh: the demo of $rev failed (status $status); its output: $log" >&2
    keep=yes
    trap - EXIT
    return 1
  fi
  local line="rev=$rev demo_build=$(secs "$built") call1=$(secs "$call1") demo_cpu=$(cpu_of "$dir.demo.time")"
  if [ -z "$demo_only" ]; then
    timed "$dir" tests_build
    touch "$dir/src/engine/ModemEngine.cpp"
    timed "$dir" touch_cpp qvr
    touch "$dir/src/engine/LineAnalysis.h"
    timed "$dir" touch_h qvr
  fi
  echo "$line load=$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' '/')" | tee -a "$work/results"
  if [ -z "$keep" ]; then rm -rf "$dir" "$dir.home" "$dir".*.log "$dir".*.time; fi
}

echo "# $(date -u +%FT%TZ) $(nproc) cores, uptime:$(uptime | sed 's/.*up/ up/')"
for run in $(seq "$runs"); do
  for rev in "${revs[@]}"; do
    one_run "$rev" "$work/$rev-$run"
  done
done

# Medians of each figure for each revision.
echo "# medians"
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for rev in "${revs[@]}"; do
  out="rev=$rev"
  for name in demo_build call1 demo_cpu tests_build tests_build_cpu touch_cpp touch_cpp_cpu touch_h touch_h_cpu; do
    values="$(grep "^rev=$rev " "$work/results" | tr ' ' '\n' | sed -n "s/^$name=//p")"
    if [ -n "$values" ]; then out+=" $name=$(median <<<"$values")"; fi
  done
  echo "$out"
done
