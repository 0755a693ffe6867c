#pragma once
// Run at log-on: an XDG autostart entry that starts the program on the
// program folder it was set from, with one argument, when the user logs on.

#include <QString>
#include <QStringList>

#include <optional>

namespace qvr {

class TStartUpEntry {
public:
    // The entry file: $XDG_CONFIG_HOME/autostart/quorvel.desktop
    // (~/.config/autostart/quorvel.desktop).
    static QString EntryPath();

    // Registers the program's full path with --home `programFolder` and
    // `parameter`; false when the entry cannot be written.
    bool Start(const QString& parameter, const QString& programFolder) const;
    // Removes the entry when it starts `programFolder` (another folder's
    // entry is that folder's to remove); true when none of this folder's is
    // left.
    bool Stop(const QString& programFolder) const;
    bool Registered() const;
    // The program folder the entry starts at log-on (an entry without
    // --home starts the default one); none without an entry.
    std::optional<QString> StartedFolder() const;
};

// The Exec value of a desktop entry that runs `arguments`: each argument
// quoted where the desktop would split or expand it, then escaped as every
// string value of a desktop entry is.
QString DesktopExecLine(const QStringList& arguments);
// The arguments an Exec value runs (the reverse of DesktopExecLine).
QStringList DesktopExecArguments(const QString& value);

}  // namespace qvr
