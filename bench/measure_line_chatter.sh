#!/usr/bin/env bash
# Measures Quorvel watching a line whose modem chatters while idle: text
# without line ends, 17 KB a second, on the simulated line (tools/modemsim),
# offscreen. CPU in % of one core over the first and the last 20 s, and the
# resident memory at both ends, as measure_qvr.sh measures them. Goal: both
# flat, CPU as when the line is quiet (< 0.5 %).
#
#   bench/measure_line_chatter.sh [--seconds N] [--home DIR]
#
# Default: 240 s of chatter (four minutes, about 5 minutes in all).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

seconds=240
home=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --home) home="$2"; shift 2 ;;
    -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "measure_line_chatter.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] && [ "$seconds" -ge 60 ] ||
  { echo "measure_line_chatter.sh: --seconds is a whole number of 60 or more" >&2; exit 2; }

"$top/scripts/setup.sh"
"$top/scripts/build.sh" qvr qvrClose modemsim_program >/dev/null

# shellcheck source=scripts/simulated-line.sh
source "$top/scripts/simulated-line.sh"
if [ -z "$home" ]; then home="$sl_build/bench-home/chatter-$(date +%Y%m%d-%H%M%S)"; fi
sl_init "$home"
export QT_QPA_PLATFORM=offscreen

# The modem is set up and watched before it starts: 1 KB of text with no
# line end every 60 ms, for longer than the measurement.
settle=10
script="$sl_home/chatter.script"
{
  echo "wait ${settle}s"
  chatter="$(head -c 1020 /dev/zero | tr '\0' 'x')"
  for _ in $(seq $(((seconds + 30) * 1000 / 60))); do
    echo "send \"$chatter\""
    echo "wait 60ms"
  done
} >"$script"

# shellcheck source=bench/process-usage.sh
source "$top/bench/process-usage.sh"

sl_start_sim "$script"
sl_start_qvr
sl_say "Quorvel (pid $sl_qvr_pid) on $sl_home; the chatter begins ${settle} s after the port opens..."
until grep -q "the device was opened" "$sl_sim_log"; do
  sl_alive "$sl_qvr_pid" || { sl_say "error: Quorvel ended; see $sl_qvr_log"; exit 1; }
  sleep 1
done
sleep $((settle + 2))
first_cpu="$(measure_cpu "$sl_qvr_pid" 20)"
first_rss="$(rss_mb "$sl_qvr_pid")"
sl_say "First 20 s: CPU $first_cpu % of a core, RSS $first_rss MB; chattering on for $((seconds - 40)) s..."
sleep $((seconds - 40))
last_cpu="$(measure_cpu "$sl_qvr_pid" 20)"
last_rss="$(rss_mb "$sl_qvr_pid")"
sl_close_qvr
sl_stop_sim

echo
echo "Quorvel watching a chattering line (17 KB/s without line ends, $seconds s, $(nproc) cores, $(uname -r))"
printf '%-18s %12s %10s\n' "" "CPU % core" "RSS MB"
printf '%-18s %12s %10s\n' "first 20 s" "$first_cpu" "$first_rss"
printf '%-18s %12s %10s\n' "last 20 s" "$last_cpu" "$last_rss"
echo "Logs: $sl_sim_log, $sl_home/Events.log"
