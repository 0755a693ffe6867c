#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for
# a while: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$top/scripts/setup.sh"
if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get install -y --no-install-recommends clang libclang-rt-14-dev
fi
build="$top/build-fuzz"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQVR_BUILD_FUZZ=ON -DQVR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"
for f in "$build"/fuzz/fuzz_* "$build"/fuzz/*/fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue
  echo "== $(basename "$f")"
  corpus="$build/corpus/$(basename "$f")"
  mkdir -p "$corpus"
  "$f" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
done
