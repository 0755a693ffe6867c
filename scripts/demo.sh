#!/usr/bin/env bash
# The demo: Quorvel records calls from a simulated voice modem.
#
#   scripts/demo.sh [--calls N] [--home DIR]
#
# Sets up and builds, starts the simulated modem (the demo personality on a
# pseudo-terminal; a caller with caller ID about every 20 seconds: two rings,
# the ringing stops, a few spoken words, then silence), prepares a program
# folder with the modem profile and COM1 pointing at the simulated line, and
# starts Quorvel on it. With a display the window opens and calls keep
# coming until you close Quorvel. Without one Quorvel runs offscreen and the
# demo ends after N recordings (default 2): it closes Quorvel with qvrClose
# and prints the catalogue, the recorded files and the log.
#
#   --calls N    end after N recordings (default: 2 without a display, else
#                when Quorvel is closed)
#   --home DIR   the program folder (default: a fresh folder under build/demo-home)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() { sed -n '4,17s/^# \{0,1\}//p' "$0"; }

calls=""
home=""
while [ $# -gt 0 ]; do
  case "$1" in
    --calls) calls="${2:-}"; shift 2 || { usage >&2; exit 2; } ;;
    --calls=*) calls="${1#*=}"; shift ;;
    --home) home="${2:-}"; shift 2 || { usage >&2; exit 2; } ;;
    --home=*) home="${1#*=}"; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "demo.sh: unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
done
if [ -n "$calls" ] && ! [[ "$calls" =~ ^[1-9][0-9]*$ ]]; then
  echo "demo.sh: --calls needs a number of 1 or more" >&2
  exit 2
fi
display=""
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then display=yes; fi
if [ -z "$display" ] && [ -z "$calls" ]; then calls=2; fi

"$top/scripts/setup.sh"
# Only what the demo runs; scripts/test.sh builds the rest.
"$top/scripts/build.sh" --brief qvr qvrClose modemsim_program qvr_data

# shellcheck source=scripts/simulated-line.sh
source "$top/scripts/simulated-line.sh"
if [ -z "$home" ]; then home="$sl_build/demo-home/$(date +%Y%m%d-%H%M%S)"; fi
sl_init "$home"

script="$sl_top/tools/modemsim/scripts/demo.script"
caller="$(sed -n 's/^call .*number=\([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)"
per_call_limit=150  # seconds: rings, the learned ring time-out, the words, the silence
already="$(sl_recordings)"

sl_start_sim "$script"
sl_say "Simulated modem at $sl_link (its log: $sl_sim_log); the profile is in $sl_home/qvr.ini."
sl_start_qvr
if [ -n "$display" ]; then
  sl_say "Quorvel runs on $sl_home: close its window to end the demo."
else
  sl_say "Quorvel runs offscreen on $sl_home."
fi

if [ -z "$calls" ]; then
  wait "$sl_qvr_pid" || true
  sl_qvr_pid=""
  sl_stop_sim
else
  for i in $(seq "$calls"); do
    sl_say "Waiting for call $i of $calls..."
    sl_wait_recordings $((already + i)) "$per_call_limit"
    sl_say "Call $i recorded."
  done
  sl_close_qvr
  sl_stop_sim
fi

# What the demo produced.
status=0
echo
echo "== Catalogue ($sl_home/Recordings.d)"
if [ -f "$sl_home/Recordings.d" ]; then
  # A comment can hold more caller-ID lines than the number: one line each row here.
  sqlite3 -header -column "$sl_home/Recordings.d" \
    "SELECT DateS AS date, TimeS AS time, Duration AS duration,
            replace(replace(Comment, char(13), ''), char(10), ' | ') AS comment
     FROM Recordings ORDER BY rowid"
  from_caller="$(sqlite3 "$sl_home/Recordings.d" \
    "SELECT count(*) FROM Recordings WHERE trim(Comment) LIKE '$caller%'")"
else
  echo "(no catalogue)"
  from_caller=0
fi
echo
echo "== Recordings ($sl_wav)"
files=0
for f in "$sl_wav"/*.wav; do
  [ -e "$f" ] || continue
  files=$((files + 1))
  if soxi "$f" >/dev/null 2>&1 && sox "$f" -n stat 2>/dev/null; then
    printf '%s: %s, %s Hz, %s-bit %s, %s channel(s), %s s\n' "$(basename "$f")" "$(soxi -t "$f")" \
      "$(soxi -r "$f")" "$(soxi -b "$f")" "$(soxi -e "$f")" "$(soxi -c "$f")" "$(soxi -D "$f")"
  else
    echo "$(basename "$f"): sox cannot read it"
    status=1
  fi
done
[ "$files" -gt 0 ] || echo "(none)"
echo
echo "== Log ($sl_home/Events.log)"
cat "$sl_home/Events.log" 2>/dev/null || echo "(no log)"

if [ -n "$calls" ] && [ "$from_caller" -lt "$calls" ]; then
  echo "demo.sh: $from_caller recording(s) carry the demo caller's number $caller; expected $calls" >&2
  status=1
fi
exit "$status"
