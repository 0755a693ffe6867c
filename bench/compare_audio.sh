#!/usr/bin/env bash
# Times the audio converter against sox, sndfile-convert and ffmpeg on the
# same generated 60 minutes of 8 kHz material, in one run, and prints the
# ratios. Each tool runs as a whole program (start-up, file in, file out);
# our figures are the converter in a file-to-file run (WAV reader,
# converter, WAV writer) and the converter alone on audio in memory. Best
# of $RUNS runs each.
#
#   bench/compare_audio.sh            (builds build-bench/ in Release)
#   RUNS=5 bench/compare_audio.sh
#   WORK=/tmp/material bench/compare_audio.sh   (keeps and reuses the material)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QVR_BENCH_BUILD_DIR:-$top/build-bench}"
runs="${RUNS:-3}"

missing=()
command -v sox >/dev/null || missing+=(sox)
command -v sndfile-convert >/dev/null || missing+=(sndfile-programs)
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVR_BUILD_BENCH=ON -DQVR_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target audio_bench >/dev/null

if [ -n "${WORK:-}" ]; then
  work="$WORK"; mkdir -p "$work"
else
  work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
fi
cd "$work"

if [ ! -f st11.wav ]; then
  echo "Making 60 minutes of speech-like material with sox in $work ..."
  sox -n -r 8000 -c 1 -b 16 src16.wav synth 3600 sawtooth 100-190 tremolo 3.3 90 lowpass 3400 vol 0.5
  sox src16.wav -e ima-adpcm ima.wav
  sox src16.wav -b 8 -e unsigned -D u8.wav
  sox src16.wav -e mu-law mulaw.wav
  sox src16.wav -r 11025 -c 2 -b 8 -e unsigned -D st11.wav
  rm -f src16.wav
fi

# Wall time in milliseconds of running "$@" once; kept when it is the best.
declare -A tool
time_tool() {
  local key="$1" start end ms
  shift
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  if [ -z "${tool[$key]:-}" ] || [ "$ms" -lt "${tool[$key]}" ]; then tool[$key]=$ms; fi
}

# Tools and our benchmark take turns, so a busy moment of the machine hits
# both alike.
: >ours.csv
for run in $(seq "$runs"); do
  echo "Run $run of $runs ..."
  time_tool ima,sox sox ima.wav -b 8 -e unsigned -D out.wav
  time_tool ima,sndfile sndfile-convert -pcmu8 ima.wav out.wav
  time_tool ima,ffmpeg ffmpeg -y -v error -i ima.wav -c:a pcm_u8 out.wav
  time_tool enc,sox sox u8.wav -e ima-adpcm out.wav
  time_tool enc,sndfile sndfile-convert -ima-adpcm u8.wav out.wav
  time_tool enc,ffmpeg ffmpeg -y -v error -i u8.wav -c:a adpcm_ima_wav -block_size 256 out.wav
  time_tool mu,sox sox mulaw.wav -b 16 -e signed out.wav
  time_tool mu,sndfile sndfile-convert -pcm16 mulaw.wav out.wav
  time_tool mu,ffmpeg ffmpeg -y -v error -i mulaw.wav -c:a pcm_s16le out.wav
  time_tool rate,sox sox st11.wav -r 8000 -c 1 -b 8 -e unsigned -D out.wav
  time_tool rate,ffmpeg ffmpeg -y -v error -i st11.wav -ar 8000 -ac 1 -c:a pcm_u8 out.wav
  QVR_BENCH_DIR="$work" "$build/bin/audio_bench" --benchmark_filter='^(File|Memory)/(ImaToPcm8|Pcm8ToIma|MuLawToPcm16|St11ToMono8k)/' \
    --benchmark_format=csv 2>/dev/null >>ours.csv
done
tool[rate,sndfile]=""  # sndfile-convert does not change rates
rm -f out.wav

# name,iterations,real_time,cpu_time,time_unit,...: best real time in ms
ours_ms() {
  awk -F, -v n="\"$1/$2/real_time\"" '$1 == n { t = $3 + 0; if ($5 == "\"us\"") t /= 1000; if ($5 == "\"ns\"") t /= 1e6;
    if (best == "" || t < best) best = t } END { printf "%.1f", best }' ours.csv
}

echo
printf "60 minutes of 8 kHz audio; times in ms (x real time), best of %s runs\n\n" "$runs"
printf "%-34s %14s %14s %14s | %14s %14s | %7s %7s\n" "conversion" "sox" "sndfile" "ffmpeg" "ours file" "ours conv" "ratio" "ratio"
printf "%-34s %14s %14s %14s | %14s %14s | %7s %7s\n" "" "" "" "" "" "" "file" "conv"
row() {
  local label="$1" key="$2" name="$3" fastest="" cells=() t
  for t in sox sndfile ffmpeg; do
    local v="${tool[$key,$t]}"
    if [ -z "$v" ]; then cells+=("n/a"); continue; fi
    cells+=("$(printf "%d (%d)" "$v" "$(( 3600000 / (v > 0 ? v : 1) ))")")
    if [ -z "$fastest" ] || [ "$v" -lt "$fastest" ]; then fastest=$v; fi
  done
  local file conv
  file=$(ours_ms File "$name"); conv=$(ours_ms Memory "$name")
  printf "%-34s %14s %14s %14s | %14s %14s | %7s %7s\n" "$label" "${cells[0]}" "${cells[1]}" "${cells[2]}" \
    "$(awk -v t="$file" 'BEGIN { printf "%.0f (%.0f)", t, 3600000 / t }')" \
    "$(awk -v t="$conv" 'BEGIN { printf "%.0f (%.0f)", t, 3600000 / t }')" \
    "$(awk -v f="$fastest" -v t="$file" 'BEGIN { printf "%.2f", f / t }')" \
    "$(awk -v f="$fastest" -v t="$conv" 'BEGIN { printf "%.2f", f / t }')"
}
row "IMA ADPCM -> 8-bit PCM" ima ImaToPcm8
row "8-bit PCM -> IMA ADPCM" enc Pcm8ToIma
row "mu-law -> 16-bit PCM" mu MuLawToPcm16
row "11025 Hz stereo -> 8000 Hz mono 8b" rate St11ToMono8k
echo
echo "ratio = fastest tool's time / ours; the goal is at least 2 in every row."
