#!/usr/bin/env bash
# Builds Quorvel (without the tests) and installs it: qvr, qvrClose, the
# shipped data, the menu entry, the icons, the manual page and the udev
# rules for your voice modems.
#
#   scripts/install.sh [--prefix DIR] [--modem VVVV:PPPP]...
#
# --prefix DIR        where to install (default /usr/local)
# --modem VVVV:PPPP   a voice modem's USB vendor and product IDs as `lsusb`
#                     shows them; ModemManager then leaves it alone and the
#                     'dialout' group may open it (repeat for more modems)
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix=/usr/local
modems=()
while [ $# -gt 0 ]; do
    case "$1" in
        --prefix) prefix=${2:?--prefix needs a folder}; shift 2 ;;
        --prefix=*) prefix=${1#--prefix=}; shift ;;
        --modem) modems+=("${2:?--modem needs VVVV:PPPP}"); shift 2 ;;
        --modem=*) modems+=("${1#--modem=}"); shift ;;
        -h|--help) sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
for m in "${modems[@]}"; do
    [[ "$m" =~ ^[0-9a-fA-F]{4}:[0-9a-fA-F]{4}$ ]] || { echo "install.sh: '$m' is not VVVV:PPPP (hex, as lsusb shows)" >&2; exit 2; }
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

"$top/scripts/setup.sh"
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
