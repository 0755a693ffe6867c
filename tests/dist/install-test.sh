#!/usr/bin/env bash
# `cmake --install` into a scratch prefix puts every file where the desktop
# finds it; the menu entry validates and the manual page renders cleanly.
# Usage: install-test.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failed=0
for f in bin/qvr bin/qvrClose \
         share/quorvel/IMA_ADPCM_1.cpn share/quorvel/Help.html \
         share/applications/quorvel.desktop \
         share/icons/hicolor/scalable/apps/quorvel.svg \
         share/icons/hicolor/48x48/apps/quorvel.png \
         share/icons/hicolor/64x64/apps/quorvel.png \
         share/icons/hicolor/128x128/apps/quorvel.png \
         share/man/man1/qvr.1 \
         lib/udev/rules.d/70-quorvel-modems.rules; do
    [ -e "$prefix/$f" ] || { echo "FAIL: $f was not installed"; failed=1; }
done
[ -x "$prefix/bin/qvr" ] || { echo "FAIL: bin/qvr is not executable"; failed=1; }

out=$(desktop-file-validate "$prefix/share/applications/quorvel.desktop" 2>&1 | grep -v ': hint: ' || true)
[ -z "$out" ] || { echo "FAIL: desktop-file-validate: $out"; failed=1; }
grep -qx 'Icon=quorvel' "$prefix/share/applications/quorvel.desktop" || { echo "FAIL: the entry names another icon"; failed=1; }

for size in 48 64 128; do
    got=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/quorvel.png")
    [[ "$got" == *"$size x $size"* ]] || { echo "FAIL: the ${size}x${size} icon is $got"; failed=1; }
done

warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/man1/qvr.1" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || { echo "FAIL: man page warnings: $warnings"; failed=1; }
page=$(MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$prefix/share/man/man1/qvr.1" 2>/dev/null | col -b)
for option in --home --setup-modem --export-calls STARTUP ONIDE --help --version; do
    grep -q -- "$option" <<<"$page" || { echo "FAIL: the man page does not describe $option"; failed=1; }
done
exit $failed
