#pragma once
// A configuration file that cannot be read (a folder of that name, a file
// the system refuses, binary data) holds settings that were lost from view,
// not settings that do not exist: it is kept aside before the start-up
// seeding writes a new file, never written over.

#include <QDateTime>
#include <QString>

namespace qvr {

class TIniFile;

// Moves an unreadable `ini` file aside and returns the message that says
// which file, why, and where it is kept; an empty text when the file reads
// (or does not exist). When even the move fails the file stays as it is and
// every write to it is refused.
QString SetAsideUnreadableConfig(TIniFile& ini, const QDateTime& now);

}  // namespace qvr
