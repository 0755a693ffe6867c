#pragma once
// State the whole program shares, from start-up to exit. Only the user
// interface thread touches it.

#include "profile/CompressionRec.h"
#include "profile/ModemParams.h"

#include <QString>

namespace qvr {

class TIniFile;

extern TIniFile* IniFile;              // qvr.ini in AppDir (settings/config); owned by the main window
extern QString AppDir;                 // the program folder, no trailing "/"
extern TModemParams ModemParams;       // the profile in use
extern bool VoiceFeatures;             // the modem passed the voice check
extern TCompressionRec CurCompression; // the voice coding in use

// AppDir + "/" + name: every data file of the program lives there.
QString AppFile(const QString& name);

}  // namespace qvr
