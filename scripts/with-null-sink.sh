#!/usr/bin/env bash
# Runs a command with a private PipeWire sound server whose default output
# is a null sink (nullsink: 8000 Hz, mono, real-time; its monitor is
# nullsink.monitor). Needs pipewire, wireplumber, pipewire-pulse, pactl and
# dbus-run-session (scripts/setup.sh installs them).
#
#   scripts/with-null-sink.sh COMMAND [ARGS...]
#
# When the server cannot start, the command still runs, with
# QVR_NO_SOUND_SERVER saying why: tests that need the server skip with that
# reason. Exits with the command's status.
set -uo pipefail
[ $# -gt 0 ] || { sed -n '7s/^# \{0,1\}//p' "$0" >&2; exit 2; }

for tool in pipewire wireplumber pipewire-pulse pactl dbus-run-session; do
  if ! command -v "$tool" >/dev/null; then
    QVR_NO_SOUND_SERVER="$tool is not installed (scripts/setup.sh installs it)" exec "$@"
  fi
done

dir="$(mktemp -d "${TMPDIR:-/tmp}/qvr-sound.XXXXXX")"
trap 'rm -rf "$dir"' EXIT
mkdir -m700 "$dir/xdg"
export XDG_RUNTIME_DIR="$dir/xdg" QVR_SOUND_LOG="$dir/server.log"
unset PULSE_SERVER PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS

# The inner script: start the three servers, wait for the pulse socket, add
# the null sink, run the command, stop the servers.
inner='
  pipewire >>"$QVR_SOUND_LOG" 2>&1 & pw=$!
  sleep 0.3
  wireplumber >>"$QVR_SOUND_LOG" 2>&1 & wp=$!
  pipewire-pulse >>"$QVR_SOUND_LOG" 2>&1 & pp=$!
  stop() { kill $pp $wp $pw 2>/dev/null; wait $pp $wp $pw 2>/dev/null; }
  reason=""
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
  if [ ! -S "$XDG_RUNTIME_DIR/pulse/native" ]; then
    reason="the PipeWire sound server did not start (its log: $QVR_SOUND_LOG)"
  elif ! pactl load-module module-null-sink sink_name=nullsink rate=8000 channels=1 >/dev/null 2>>"$QVR_SOUND_LOG"; then
    reason="the null sink could not be created (log: $QVR_SOUND_LOG)"
  else
    pactl set-default-sink nullsink 2>>"$QVR_SOUND_LOG"
    # Streams link only once the session manager has seen the sink.
    for _ in $(seq 50); do pactl list short sinks 2>/dev/null | grep -q nullsink && break; sleep 0.1; done
    sleep 0.5
  fi
  if [ -n "$reason" ]; then export QVR_NO_SOUND_SERVER="$reason"; echo "with-null-sink: $reason" >&2; fi
  "$@"; status=$?
  stop
  exit $status
'
if ! dbus-run-session -- true 2>/dev/null; then
  QVR_NO_SOUND_SERVER="no D-Bus session bus can be started (wireplumber needs one)" "$@"
  exit $?
fi
dbus-run-session -- bash -c "$inner" with-null-sink "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
