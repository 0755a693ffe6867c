#pragma once
// The program folder AppDir and the read-only files shipped with Quorvel.

#include <QString>
#include <QStringList>

namespace qvr {

struct TStartOptions {
    QString Home;       // --home DIR
    QString Argument1;  // first other argument: "STARTUP", "ONIDE" or anything
    bool SetupModem = false;  // --setup-modem [COMn]: set the modem up without a window
    QString SetupPort;        // its COMn, as given; empty for the first modem found
    QStringList ImportContacts;  // --import-contacts FILE...: into the phone book, without a window
    bool Help = false;        // --help, -h
    bool Version = false;     // --version
    QString Error;            // what is wrong with the command line; empty when nothing
};

// The program's own options; Qt's (-platform NAME, -style NAME, -reverse...)
// pass through to the application object.
TStartOptions ParseCommandLine(const QStringList& arguments);

// The --help text.
QString UsageText();

// Creates `dir` if needed and makes it the current directory.
bool EnterAppDir(const QString& dir);

// A shipped file: in `appDir` first, then in the installed data folder.
// Empty when it is in neither.
QString FindDataFile(const QString& appDir, const QString& name);

}  // namespace qvr
