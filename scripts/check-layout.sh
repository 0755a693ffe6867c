#!/usr/bin/env bash
# Checks the layering of src/ from its #include lines:
#   - nothing outside src/app includes a header from src/app;
#   - src/engine includes nothing from src/library, src/setup or src/postprocess,
#     and src/library nothing from src/engine;
#   - src/log and src/platform include nothing from another src/ folder
#     (src/log may use src/platform);
#   - src/settings includes nothing from src/audio, and src/profile nothing
#     from src/settings (the audio classes read settings, and the settings
#     store the profile);
#   - src/notify (desktop notifications) uses only src/library, src/settings
#     and src/platform, and only src/app includes it;
#   - src/retention uses only src/library, src/settings and src/platform (and
#     what they stand on: src/profile, src/settings/config): it decides, the
#     library deletes;
#   - src/contacts (the phone book) uses only src/library, src/settings and
#     src/platform, and nothing below it includes src/contacts.
# Prints each broken rule with the file and line; exits 1 when any is broken.
# Usage: scripts/check-layout.sh [SRC_DIR]
set -euo pipefail
src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}"
[ -d "$src" ] || { echo "check-layout: no folder $src" >&2; exit 2; }

# May `from` (a top folder of src/) include a header of `to`?
allowed() {
    local from=$1 to=$2
    [ "$from" = "$to" ] && return 0
    [ "$to" = app ] && return 1
    [ "$to" = notify ] && [ "$from" != app ] && return 1
    case "$from" in
        engine) case "$to" in library|setup|postprocess) return 1 ;; esac ;;
        library) [ "$to" = engine ] && return 1 ;;
        log) [ "$to" = platform ] || return 1 ;;
        platform) return 1 ;;
        settings) [ "$to" = audio ] && return 1 ;;
        profile) [ "$to" = settings ] && return 1 ;;
        notify) case "$to" in library|settings|platform) ;; *) return 1 ;; esac ;;
        retention) case "$to" in library|settings|platform|profile) ;; *) return 1 ;; esac ;;
        contacts) case "$to" in library|settings|platform) ;; *) return 1 ;; esac ;;
    esac
    # The phone book sits beside the library: only app wires it in.
    [ "$to" = contacts ] && [ "$from" != app ] && return 1
    return 0
}

broken=0
folders=" $(cd "$src" && echo */ | tr -d /) "
include_re='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)"'
while IFS= read -r hit; do
    [[ "$hit" =~ $include_re ]] || continue
    file=${BASH_REMATCH[1]}
    line=${BASH_REMATCH[2]}
    header=${BASH_REMATCH[3]}
    [[ "$header" == */* ]] || continue          # a header beside the file
    from=${file#"$src"/}
    from=${from%%/*}
    to=${header%%/*}
    [[ "$folders" == *" $to "* ]] || continue   # not one of ours (a tool's or a test's header)
    if ! allowed "$from" "$to"; then
        echo "${file#"$src"/}:$line: src/$from must not include $header"
        broken=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.h' --include='*.cpp' --include='*.inc' || true)

if [ $broken -ne 0 ]; then
    echo "check-layout: the layering of src/ is broken (see DESIGN.md, Layout)" >&2
    exit 1
fi
echo "check-layout: src/ is layered as it should be"
