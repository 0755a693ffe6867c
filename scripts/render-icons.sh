#!/usr/bin/env bash
# Renders the program icon's PNG sizes from dist/icons/quorvel.svg
# (needs rsvg-convert, Debian package librsvg2-bin).
set -euo pipefail
icons="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/dist/icons"
for size in 48 64 128; do
    mkdir -p "$icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/quorvel.svg" -o "$icons/${size}x${size}/quorvel.png"
done
