#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) into build-fuzz/ and
# runs each, or the ones named, one after the other:
#
#   scripts/fuzz.sh [SECONDS | --runs N] [NAME...]
#
# SECONDS per target (default 60), or --runs N inputs per target. Each keeps
# its corpus in build-fuzz/corpus/NAME, reads its committed seeds too and
# uses its dictionary; what fails is written to build-fuzz/artifacts/. The
# last line of each target is a summary: inputs, seconds, inputs a second,
# the CPU seconds it used (less than the seconds when others share the
# machine), corpus files and bytes. Only the targets and the libraries they
# link are built.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
limit=(-max_total_time=60)
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) limit=(-runs="$2"); shift 2 ;;
    [0-9]*) limit=(-max_total_time="$1"); shift ;;
    *) names+=("$1"); shift ;;
  esac
done

"$top/scripts/setup.sh"
if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
build="$top/build-fuzz"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${launcher[@]}" -DQVR_BUILD_FUZZ=ON -DQVR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzzers

# Sets children_cpu to the user and system seconds of the finished children
# of this shell ("times" in a pipe or a $(...) would count a subshell's).
read_children_cpu() {
  times >"$build/times.txt"
  children_cpu=$(awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] } print s }' "$build/times.txt")
}

status=0
while IFS=$'\t' read -r name program seeds dict own; do
  if [ ${#names[@]} -gt 0 ] && [[ " ${names[*]} " != *" $name "* ]]; then continue; fi
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$build/artifacts"
  dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  read -r -a options <<<"$own"
  [ -f "$dict" ] && options+=(-dict="$dict")
  echo "== $name"
  log="$build/artifacts/$name.log"
  start=$(date +%s.%N)
  read_children_cpu
  cpu_before=$children_cpu
  set +e
  "$program" "${limit[@]}" "${options[@]}" -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "${dirs[@]}" 2>&1 |
    tee "$log" | grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)'
  result=${PIPESTATUS[0]}
  set -e
  end=$(date +%s.%N)
  read_children_cpu
  cpu=$(awk -v a="$cpu_before" -v b="$children_cpu" 'BEGIN { print b - a }')
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  files=$(find "$corpus" -type f | wc -l)
  bytes=$(find "$corpus" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  awk -v n="$name" -v r="${runs:-0}" -v a="$start" -v b="$end" -v c="$cpu" -v f="$files" -v by="$bytes" -v s="$result" 'BEGIN {
    t = b - a
    printf "%s: %d inputs in %.0f s (%.0f a second; %.0f CPU s), corpus %d files, %d bytes%s\n", n, r, t, (t > 0 ? r / t : 0), c, f, by,
      (s == 0 ? "" : ", FAILED (status " s ")")
  }'
  [ "$result" -eq 0 ] || status=1
done <"$build/fuzz/fuzzers.txt"
exit "$status"
