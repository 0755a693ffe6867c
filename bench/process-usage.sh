# shellcheck shell=bash
# CPU and memory of a running process, from /proc: sourced by the benchmarks
# that measure Quorvel on the simulated line.
#
#   measure_cpu PID SECONDS   CPU in % of one core over SECONDS of wall-clock time
#   rss_mb PID                resident memory in MB

pu_hz="$(getconf CLK_TCK)"

pu_cpu_ticks() {
  local stat f
  stat="$(cat "/proc/$1/stat")"
  # Fields after the command name: state is the 1st, utime the 12th, stime the 13th.
  read -r -a f <<<"${stat##*) }"
  echo $((f[11] + f[12]))
}

rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

measure_cpu() {
  local pid="$1" seconds="$2" c0 c1 t0 t1
  c0="$(pu_cpu_ticks "$pid")"; t0="$(date +%s%N)"
  sleep "$seconds"
  c1="$(pu_cpu_ticks "$pid")"; t1="$(date +%s%N)"
  awk -v c="$((c1 - c0))" -v hz="$pu_hz" -v ns="$((t1 - t0))" 'BEGIN { printf "%.2f", 100 * (c / hz) / (ns / 1e9) }'
}
