# shellcheck shell=bash
# Quorvel on a simulated telephone line: the pieces scripts/demo.sh and
# bench/measure_qvr.sh share. Source it, then call sl_init first; sl_cleanup
# is installed as the exit trap and stops whatever was started here (and
# nothing else).
#
#   sl_init HOME                    program folder, logs and the modem link live there
#   sl_start_sim SCRIPT [ARGS...]   modemsim with the demo modem; qvr --setup-modem sets it up in HOME
#   sl_start_qvr                    Quorvel on HOME (offscreen without a display)
#   sl_recordings                   recordings finished so far (WAV files named by the catalogue)
#   sl_wait_recordings N SECONDS    until N recordings exist; 1 on time-out
#   sl_close_qvr, sl_stop_sim       orderly ends

sl_top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sl_build="${QVR_BUILD_DIR:-$sl_top/build}"
sl_sim_pid=""
sl_qvr_pid=""

sl_say() { printf '%s\n' "$*" >&2; }

sl_init() {
  sl_home="$1"
  mkdir -p "$sl_home"
  sl_home="$(cd "$sl_home" && pwd)"
  sl_link="$sl_home/modem"
  sl_sim_log="$sl_home/modemsim.log"
  sl_qvr_log="$sl_home/qvr.out"
  sl_wav="$sl_home/wav"
  # An instance of its own: the Quorvel on the simulated line runs beside
  # the user's own, and qvrClose here closes this one only.
  export QVR_RUNTIME_DIR="$sl_home/run"
  mkdir -p -m 700 "$QVR_RUNTIME_DIR"
  trap sl_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

sl_alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }

# Until the process has ended or SECONDS have passed; 1 when it still runs.
sl_wait_end() {
  local pid="$1" seconds="$2"
  for _ in $(seq $((seconds * 10))); do
    sl_alive "$pid" || return 0
    sleep 0.1
  done
  ! sl_alive "$pid"
}

# Ends a process started here: a polite request, then force after a while.
sl_end() {
  local pid="$1" grace="${2:-10}"
  sl_alive "$pid" || return 0
  kill -TERM "$pid" 2>/dev/null || true
  sl_wait_end "$pid" "$grace" || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

sl_cleanup() {
  local rc=$?
  if sl_alive "$sl_qvr_pid"; then
    sl_say "Stopping Quorvel (pid $sl_qvr_pid)."
    # Closed in order, so that its log is written; forced only when it does not close.
    QVR_HOME="$sl_home" timeout 10 "$sl_build/bin/qvrClose" || true
    sl_wait_end "$sl_qvr_pid" 20 || true
    sl_end "$sl_qvr_pid" 5
  fi
  if sl_alive "$sl_sim_pid"; then sl_end "$sl_sim_pid"; fi
  sl_qvr_pid=""
  sl_sim_pid=""
  exit "$rc"
}

# Sets key KEY of section [Ports] in the ini file FILE to VALUE, keeping the rest.
sl_map_port() {
  local file="$1" key="$2" value="$3"
  [ -f "$file" ] || : >"$file"
  awk -v key="$key" -v value="$value" '
    /^[ \t]*\[/ {
      if (inside && !done) { print key "=" value; done = 1 }
      inside = tolower($0) ~ /^[ \t]*\[ports\][ \t]*$/
    }
    inside && !done && tolower($0) ~ "^[ \t]*" tolower(key) "[ \t]*=" { print key "=" value; done = 1; next }
    inside && tolower($0) ~ "^[ \t]*" tolower(key) "[ \t]*=" { next }
    { print }
    END { if (!done) { if (!inside) print "[Ports]"; print key "=" value } }
  ' "$file" >"$file.tmp" && mv "$file.tmp" "$file"
}

# modemsim with the demo modem on a pseudo-terminal linked at HOME/modem,
# logging into LOG; returns once its device is there.
sl_run_sim() {
  local log="$1"
  shift
  local out="$sl_home/modemsim.out"
  : >"$out"
  "$sl_build/bin/modemsim" --profile demo --link "$sl_link" "$@" >"$out" 2>"$log" &
  sl_sim_pid=$!
  # The device's path on standard output means the modem is there.
  for _ in $(seq 100); do
    if [ -s "$out" ]; then return 0; fi
    if ! sl_alive "$sl_sim_pid"; then break; fi
    sleep 0.1
  done
  sl_say "error: the simulated modem did not start; its log ($log):"
  tail -n 20 "$log" >&2 || true
  return 1
}

# COM1 pointing at the simulated modem, set up there by Quorvel's
# initialisation wizard (qvr --setup-modem) as on a first start with a real
# modem; then the modem again with SCRIPT, whose calls start when Quorvel
# opens the line.
sl_start_sim() {
  local script="$1"
  shift
  sl_run_sim "$sl_home/modemsim-setup.log" "$@" || return 1
  sl_map_port "$sl_home/qvr.ini" COM1 "$sl_link"
  sl_say "Setting the modem up: qvr --setup-modem COM1 --home $sl_home"
  local started=$SECONDS
  if ! "$sl_build/bin/qvr" --setup-modem COM1 --home "$sl_home" >&2; then
    sl_say "error: qvr --setup-modem did not set up a voice modem (its log: $sl_home/Events.log)."
    return 1
  fi
  sl_say "The modem was set up in $((SECONDS - started)) s."
  sl_stop_sim
  sl_run_sim "$sl_sim_log" --script "$script" "$@"
}

sl_start_qvr() {
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    # Nobody could answer the "no sound card" notice: play on the virtual one.
    export QVR_AUDIO_OUTPUT="${QVR_AUDIO_OUTPUT:-virtual}"
  fi
  "$sl_build/bin/qvr" --home "$sl_home" >"$sl_qvr_log" 2>&1 &
  sl_qvr_pid=$!
}

# Finished recordings: files named by the catalogue's rule (Recorded.wav is
# the one being written).
sl_recordings() {
  local n=0 f
  for f in "$sl_wav"/[0-9]*_[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]_[0-9][0-9][0-9][0-9][0-9][0-9].wav; do
    [ -e "$f" ] && n=$((n + 1))
  done
  echo "$n"
}

sl_wait_recordings() {
  local want="$1" limit="$2" waited=0
  while [ "$(sl_recordings)" -lt "$want" ]; do
    if ! sl_alive "$sl_qvr_pid"; then
      sl_say "error: Quorvel ended on its own; its output ($sl_qvr_log):"
      tail -n 20 "$sl_qvr_log" >&2 || true
      return 1
    fi
    if ! sl_alive "$sl_sim_pid"; then
      sl_say "error: the simulated modem ended; its log ($sl_sim_log):"
      tail -n 20 "$sl_sim_log" >&2 || true
      return 1
    fi
    if [ "$waited" -ge "$limit" ]; then
      sl_say "error: no new recording in $limit s (recordings: $(sl_recordings), wanted $want)."
      sl_say "The modem's side of the line (last lines of $sl_sim_log):"
      tail -n 15 "$sl_sim_log" >&2 || true
      sl_say "Quorvel's output (last lines of $sl_qvr_log):"
      tail -n 10 "$sl_qvr_log" >&2 || true
      return 1
    fi
    sleep 1
    waited=$((waited + 1))
  done
}

# Closes Quorvel as the uninstaller would, and waits until it has ended.
sl_close_qvr() {
  sl_alive "$sl_qvr_pid" || return 0
  QVR_HOME="$sl_home" timeout 30 "$sl_build/bin/qvrClose" || true
  if ! sl_wait_end "$sl_qvr_pid" 20; then
    sl_say "error: Quorvel did not close within 20 s of qvrClose."
    return 1
  fi
  wait "$sl_qvr_pid" 2>/dev/null || true
  sl_qvr_pid=""
}

sl_stop_sim() {
  sl_end "$sl_sim_pid"
  sl_sim_pid=""
}
