#!/usr/bin/env bash
# Builds Quorvel (without the tests) and installs it: qvr, qvrClose, the
# shipped data, the menu entry, the icons, the manual page and the udev
# rules for your voice modems. With --deb it builds a Debian package instead.
#
#   scripts/install.sh [--prefix DIR] [--modem VVVV:PPPP]...
#   scripts/install.sh --deb [--out DIR]
#
# --prefix DIR        where to install (default /usr/local)
# --modem VVVV:PPPP   a voice modem's USB vendor and product IDs as `lsusb`
#                     shows them; ModemManager then leaves it alone and the
#                     'dialout' group may open it (repeat for more modems)
# --deb               build quorvel_<version>-<release>_<arch>.deb from a
#                     Release build with Debian's build flags, check it with
#                     lintian, and leave it in DIR (default build-deb/);
#                     install it with: sudo apt install ./quorvel_*.deb
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix=/usr/local
modems=()
deb=""
out=""
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix=${2:?--prefix needs a folder}; shift 2 ;;
        --prefix=*) prefix=${1#--prefix=}; shift ;;
        --modem) modems+=("${2:?--modem needs VVVV:PPPP}"); shift 2 ;;
        --modem=*) modems+=("${1#--modem=}"); shift ;;
        --deb) deb=yes; shift ;;
        --out) out=${2:?--out needs a folder}; shift 2 ;;
        --out=*) out=${1#--out=}; shift ;;
        -h|--help) sed -n '2,17p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
for m in "${modems[@]}"; do
    [[ "$m" =~ ^[0-9a-fA-F]{4}:[0-9a-fA-F]{4}$ ]] || { echo "install.sh: '$m' is not VVVV:PPPP (hex, as lsusb shows)" >&2; exit 2; }
done
if [ -n "$deb" ] && { [ ${#modems[@]} -gt 0 ] || [ "$prefix" != /usr/local ]; }; then
    echo "install.sh: --deb takes neither --prefix nor --modem (the package installs under /usr;" >&2
    echo "            run install.sh --modem VVVV:PPPP --prefix /usr after installing it, or write the rules by hand)" >&2
    exit 2
fi
if [ -z "$deb" ] && [ -n "$out" ]; then
    echo "install.sh: --out goes with --deb" >&2
    exit 2
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

"$top/scripts/setup.sh"

if [ -n "$deb" ]; then
    # dpkg-shlibdeps computes the package's dependencies; lintian checks it.
    need=()
    for p in dpkg-dev lintian; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
    done
    if [ ${#need[@]} -gt 0 ]; then
        echo "Installing: ${need[*]}"
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
    fi
    build="${QVR_DEB_BUILD_DIR:-$top/build-deb}"
    out="${out:-$build}"
    # Debian's hardening and reproducibility flags, read once when the build
    # folder is first configured.
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    QVR_BUILD_DIR="$build" "$top/scripts/build.sh" --brief -DCMAKE_BUILD_TYPE=Release -DQVR_BUILD_TESTS=OFF \
        -DCMAKE_INSTALL_PREFIX=/usr
    mkdir -p "$out"
    rm -f "$out"/quorvel_*.deb
    # The changelog's date is the last commit's, so that the same sources
    # give the same package.
    if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git -C "$top" rev-parse HEAD >/dev/null 2>&1; then
        SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct)"
        export SOURCE_DATE_EPOCH
    fi
    (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
    rm -rf "$out/_CPack_Packages"
    package="$(ls "$out"/quorvel_*.deb)"
    echo "lintian $package:"
    lintian "$package" || { echo "install.sh: lintian found errors in $package" >&2; exit 1; }
    echo "Built $package: install it with  sudo apt install $package"
    exit 0
fi
build="${QVR_INSTALL_BUILD_DIR:-$top/build-install}"
QVR_BUILD_DIR="$build" "$top/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DQVR_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix"
if [ -w "$prefix" ] || { [ ! -e "$prefix" ] && [ -w "$(dirname "$prefix")" ]; }; then SUDO=""; fi
$SUDO cmake --install "$build"

# udev reads its rules from /etc/udev/rules.d; the copy under the prefix is
# the template. The listed modems are written where udev finds them.
rules=/etc/udev/rules.d/70-quorvel-modems.rules
if [ ${#modems[@]} -gt 0 ]; then
    {
        cat "$top/dist/70-quorvel-modems.rules"
        for m in "${modems[@]}"; do
            printf 'SUBSYSTEM=="tty", ATTRS{idVendor}=="%s", ATTRS{idProduct}=="%s", ENV{ID_MM_DEVICE_IGNORE}="1", GROUP="dialout", MODE="0660"\n' \
                "${m%%:*}" "${m##*:}"
        done
    } | $SUDO tee "$rules" >/dev/null
    echo "Wrote $rules for ${modems[*]}"
    if command -v udevadm >/dev/null && [ -d /run/udev ]; then
        $SUDO udevadm control --reload && $SUDO udevadm trigger --subsystem-match=tty || true
    fi
fi

user=${SUDO_USER:-$(id -un)}
if [ "$user" != root ] && ! id -nG "$user" | tr ' ' '\n' | grep -qx dialout; then
    echo "Note: $user is not in the 'dialout' group and cannot open the modem:"
    echo "      sudo usermod -aG dialout $user   (then log out and in again)"
fi
echo "Installed Quorvel in $prefix: run qvr, or find Quorvel in the desktop's menu."
