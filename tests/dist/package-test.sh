#!/usr/bin/env bash
# `cpack -G DEB` packs exactly what `cmake --install` installs, under /usr,
# plus what Debian asks of every package (copyright, changelog, compressed
# manual pages); the dependencies name the Qt libraries the binaries link
# and the SQLite driver Qt loads at run time; the packaged qvr runs.
# Usage: package-test.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/installed" >/dev/null
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack -G DEB"; exit 1; }
debs=("$work"/package/quorvel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single quorvel_*.deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[[ "$(basename "$deb")" == "quorvel_${version}_$(dpkg --print-architecture).deb" ]] ||
    { echo "FAIL: $(basename "$deb") is not named after version $version"; exit 1; }

failed=0
# What Debian adds; manual pages are compressed.
expected=$( (cd "$work/installed" && find . ! -type d | sed 's|^\./||; s|^\(share/man/.*\.[1-9]\)$|\1.gz|'
            printf '%s\n' share/doc/quorvel/copyright share/doc/quorvel/changelog.Debian.gz) | sort)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
if [ "$expected" != "$packaged" ]; then
    echo "FAIL: the package's files differ from cmake --install's (< install, > package):"
    diff <(echo "$expected") <(echo "$packaged") || true
    failed=1
fi
outside=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v -e '^\./usr/' -e '^\./$' -e '^\./usr/$' || true)
[ -z "$outside" ] || { echo "FAIL: files outside /usr: $outside"; failed=1; }
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"' || true)
[ -z "$owners" ] || { echo "FAIL: not owned by root: $owners"; failed=1; }

depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6sql6-sqlite libqt6core6 libqt6widgets6 libqt6serialport6 libqt6multimedia6 libsoxr0 libudev1; do
    grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || { echo "FAIL: Depends lacks $d: $depends"; failed=1; }
done

dpkg-deb -x "$deb" "$work/root"
for page in "$work"/root/usr/share/man/man1/*.gz; do
    gzip -t "$page" || { echo "FAIL: $page is not gzip"; failed=1; }
done
zcat "$work/root/usr/share/doc/quorvel/changelog.Debian.gz" | head -n 1 | grep -q "^quorvel ($version) " ||
    { echo "FAIL: the changelog does not start with version $version"; failed=1; }
got=$("$work/root/usr/bin/qvr" --version)
[ "$got" = "Quorvel ${version%-*}" ] || { echo "FAIL: the packaged qvr --version says '$got'"; failed=1; }
file -b "$work/root/usr/bin/qvr" | grep -q 'stripped' && ! file -b "$work/root/usr/bin/qvr" | grep -q 'not stripped' ||
    { echo "FAIL: the packaged qvr is not stripped"; failed=1; }
exit $failed
