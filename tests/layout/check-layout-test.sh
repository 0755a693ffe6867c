#!/usr/bin/env bash
# The layering check passes on src/ and fails on each kind of wrong include,
# put into a copy of src/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$top/scripts/check-layout.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$top/src" >/dev/null

# file to break | header it must not include
cases=(
  "engine/ModemEngine.cpp|app/shell/MainWindow.h"
  "engine/ModemEngine.cpp|library/catalogue/Catalogue.h"
  "library/RecordingsLibrary.cpp|engine/ModemEngine.h"
  "library/RecordingsLibrary.cpp|app/LibraryWiring.h"
  "log/Monitor.cpp|settings/config/IniFile.h"
  "platform/Clock.cpp|log/Monitor.h"
  "audio/WaveFormat.cpp|app/ProgramEntry.h"
  "settings/SettingsStore.cpp|audio/AudioConvertor.h"
  "profile/ProgramState.cpp|settings/config/IniFile.h"
  "notify/DesktopNotices.cpp|engine/ModemEngine.h"
  "notify/DesktopNotices.cpp|app/RecordingControl.h"
  "notify/DesktopNotices.cpp|audio/WaveFormat.h"
  "library/RecordingsLibrary.cpp|notify/DesktopNotices.h"
  "engine/ModemEngine.cpp|notify/NotificationService.h"
  "retention/Retention.cpp|engine/ModemEngine.h"
  "retention/Retention.cpp|app/ProgramEntry.h"
  "retention/RetentionPlan.cpp|audio/WaveFormat.h"
  "retention/RetentionPlan.cpp|log/Monitor.h"
  "contacts/PhoneBook.cpp|engine/ModemEngine.h"
  "contacts/PhoneBook.cpp|audio/WaveFormat.h"
  "contacts/PhoneBook.cpp|app/CallerIdWindow.h"
  "library/list/RecordingsModel.cpp|contacts/PhoneBook.h"
  "engine/LineEvents.cpp|contacts/CallRules.h"
)
failed=0
cp -r "$top/src" "$work/src"
for c in "${cases[@]}"; do
    file=${c%%|*}
    header=${c#*|}
    cp "$top/src/$file" "$work/src/$file"
    printf '#include "%s"\n' "$header" >>"$work/src/$file"
    if out=$("$check" "$work/src" 2>&1); then
        echo "FAIL: src/$file including $header passed the check"
        failed=1
    elif ! grep -q "^$file:[0-9]*: src/.* must not include $header" <<<"$out"; then
        echo "FAIL: src/$file including $header: the report does not name it:"
        echo "$out"
        failed=1
    fi
    cp "$top/src/$file" "$work/src/$file"
done

# What the rules allow: log uses platform, app uses everything, audio the
# settings, the settings the profile, and notify the library, the settings
# and the platform.
# settings and the settings the profile; the phone book the library, and
# app the phone book.
printf '#include "platform/Prompts.h"\n' >>"$work/src/log/Monitor.cpp"
printf '#include "engine/ModemEngine.h"\n' >>"$work/src/app/ProgramEntry.cpp"
printf '#include "settings/SettingsStore.h"\n' >>"$work/src/audio/WaveFormat.cpp"
printf '#include "profile/ProgramState.h"\n' >>"$work/src/settings/SettingsStore.cpp"
printf '#include "library/catalogue/Catalogue.h"\n#include "settings/SettingsStore.h"\n#include "platform/Clock.h"\n' \
    >>"$work/src/notify/DesktopNotices.cpp"
printf '#include "notify/DesktopNotices.h"\n' >>"$work/src/app/ProgramEntry.cpp"
printf '#include "library/tree/FolderTree.h"\n' >>"$work/src/retention/RetentionPlan.cpp"
printf '#include "platform/Clock.h"\n' >>"$work/src/retention/RetentionPlan.cpp"
printf '#include "library/catalogue/Catalogue.h"\n' >>"$work/src/contacts/PhoneBook.cpp"
printf '#include "contacts/PhoneBook.h"\n' >>"$work/src/app/ProgramEntry.cpp"
"$check" "$work/src" >/dev/null || { echo "FAIL: allowed includes were refused"; failed=1; }
exit $failed
