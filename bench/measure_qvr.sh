#!/usr/bin/env bash
# Measures Quorvel's CPU use and resident memory on the simulated line
# (tools/modemsim), offscreen:
#   - watching the line: the port open, the modem set up, no call;
#   - recording a call at 8 kHz (8-bit PCM from the modem, the file coding of
#     the default settings);
#   - resident memory after each of N consecutive recorded calls.
# CPU is utime + stime of /proc/<pid>/stat over a measured wall-clock
# interval, in % of one core; memory is VmRSS of /proc/<pid>/status.
# Goals: watching < 0.5 %, recording < 2 %, memory < 80 MB and flat.
#
#   bench/measure_qvr.sh [--calls N] [--idle SECONDS] [--record SECONDS] [--home DIR]
#
# Defaults: 10 calls, 20 s watched, 15 s recorded (about 7 minutes in all).
# The program folder (default: a fresh folder under build/bench-home) keeps
# the logs of both sides of the line.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

calls=10
idle=20
record=15
home=""
while [ $# -gt 0 ]; do
  case "$1" in
    --calls) calls="$2"; shift 2 ;;
    --idle) idle="$2"; shift 2 ;;
    --record) record="$2"; shift 2 ;;
    --home) home="$2"; shift 2 ;;
    -h|--help) sed -n '2,18s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "measure_qvr.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
for v in "$calls" "$idle" "$record"; do
  [[ "$v" =~ ^[1-9][0-9]*$ ]] || { echo "measure_qvr.sh: counts and durations are whole numbers of 1 or more" >&2; exit 2; }
done

"$top/scripts/setup.sh"
"$top/scripts/build.sh" >/dev/null

# shellcheck source=scripts/simulated-line.sh
source "$top/scripts/simulated-line.sh"
if [ -z "$home" ]; then home="$sl_build/bench-home/$(date +%Y%m%d-%H%M%S)"; fi
sl_init "$home"
export QT_QPA_PLATFORM=offscreen

settle=5  # after the port opened: the modem set-up is over

# The line: quiet while the watching is measured, then one long call (the
# recording is measured during its speech) and N-1 ordinary ones. A call is
# over for the script when its rings are; the next one must wait longer than
# the ring time-out (about 8 s) or its rings would extend the last call's.
clip="$sl_top/data/demo-caller.wav"
script="$sl_home/bench.script"
{
  echo "wait $((settle + idle + 5))s"
  echo "call rings=2 cadence=6s number=0123456789 voice=wav:$clip@$((record + 10))s,silence"
  for _ in $(seq $((calls - 1))); do
    echo "wait 12s"
    echo "call rings=2 cadence=6s number=0123456789 voice=wav:$clip,silence"
  done
} >"$script"

# shellcheck source=bench/process-usage.sh
source "$top/bench/process-usage.sh"

wait_log() {  # PATTERN COUNT SECONDS: until the simulator's log has COUNT lines matching
  local waited=0
  while [ "$(grep -c -- "$1" "$sl_sim_log" || true)" -lt "$2" ]; do
    sl_alive "$sl_qvr_pid" || { sl_say "error: Quorvel ended; see $sl_qvr_log"; return 1; }
    [ "$waited" -lt "$3" ] || { sl_say "error: the simulator never logged \"$1\" within $3 s; see $sl_sim_log"; return 1; }
    sleep 1
    waited=$((waited + 1))
  done
}

sl_start_sim "$script"
sl_start_qvr
sl_say "Quorvel (pid $sl_qvr_pid) on $sl_home; waiting for it to open the port..."
wait_log "the device was opened" 1 60
sleep "$settle"
sl_say "Watching the line for $idle s..."
idle_cpu="$(measure_cpu "$sl_qvr_pid" "$idle")"
idle_rss="$(rss_mb "$sl_qvr_pid")"
if [ "$(sl_recordings)" -gt 0 ] || grep -q "RING" "$sl_sim_log"; then
  sl_say "warning: the line was not quiet during the watching"
fi

sl_say "Waiting for the first call to be recorded..."
wait_log "modemsim: voice: " 1 120
sleep 2
sl_say "Recording for $record s..."
closes="$(grep -c "the device was closed" "$sl_sim_log" || true)"
rec_cpu="$(measure_cpu "$sl_qvr_pid" "$record")"
rec_rss="$(rss_mb "$sl_qvr_pid")"
if [ "$(grep -c "the device was closed" "$sl_sim_log" || true)" -ne "$closes" ]; then
  sl_say "warning: the recording ended during the measurement"
fi

call_rss=()
for i in $(seq "$calls"); do
  sl_wait_recordings "$i" 150
  call_rss+=("$(rss_mb "$sl_qvr_pid")")
  sl_say "Call $i of $calls recorded: RSS ${call_rss[-1]} MB"
done
sl_close_qvr
sl_stop_sim

verdict() { awk -v v="$1" -v goal="$2" 'BEGIN { print (v < goal) ? "met" : "MISSED" }'; }
echo
echo "Quorvel on the simulated line ($calls calls, $(nproc) cores, $(uname -r))"
printf '%-22s %12s %8s %10s %8s\n' "state" "CPU % core" "goal" "RSS MB" "goal"
printf '%-22s %12s %8s %10s %8s\n' "watching the line" "$idle_cpu" "< 0.5 $(verdict "$idle_cpu" 0.5)" \
  "$idle_rss" "< 80 $(verdict "$idle_rss" 80)"
printf '%-22s %12s %8s %10s %8s\n' "recording at 8 kHz" "$rec_cpu" "< 2 $(verdict "$rec_cpu" 2)" \
  "$rec_rss" "< 80 $(verdict "$rec_rss" 80)"
echo
echo "RSS after each call (MB): ${call_rss[*]}"
awk -v first="${call_rss[0]}" -v second="${call_rss[1]:-${call_rss[0]}}" -v last="${call_rss[-1]}" 'BEGIN {
  printf "growth from call 1 to call %d: %+.1f MB; from call 2: %+.1f MB\n", '"$calls"', last - first, last - second }'
echo "Logs: $sl_sim_log, $sl_home/Events.log"
