#pragma once
// Run at log-on: an XDG autostart entry that starts the program with one
// argument when the user logs on.

#include <QString>

namespace qvr {

class TStartUpEntry {
public:
    // The entry file: $XDG_CONFIG_HOME/autostart/quorvel.desktop
    // (~/.config/autostart/quorvel.desktop).
    static QString EntryPath();

    // Registers the program's full path with `parameter`; false when the
    // entry cannot be written.
    bool Start(const QString& parameter) const;
    // Removes the entry; true when none is left.
    bool Stop() const;
    bool Registered() const;
};

// The Exec line of a desktop entry for `program` and one argument, quoted
// as desktop entries require.
QString DesktopExecLine(const QString& program, const QString& argument);

}  // namespace qvr
