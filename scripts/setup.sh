#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quorvel
# needs. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # Qt 6: widgets, serial port, sound, SQLite driver
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libqt6sql6-sqlite
  # the installed-modem list
  libudev-dev
  # audio: sample-rate conversion; saving recordings as Opus, MP3 and FLAC
  libsoxr-dev libsndfile1-dev
  # desktop hand-offs: mail, opening files
  xdg-utils
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sox libsox-fmt-all sndfile-programs sqlite3 espeak-ng
  # checks of the installed desktop entry and manual page, and of the Debian package
  desktop-file-utils man-db file bsdextrautils dpkg-dev
  # headless display and a sound server for the playback tests
  xvfb xauth dbus pipewire pipewire-pulse wireplumber pulseaudio-utils
)

# One query for all: the installed ones, then what is left. dpkg-query
# fails when it has never heard of one of them, as on a fresh system.
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '$NF == "installed" && $(NF-1) == "ok" { printf "%s ", $1 }')"
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
