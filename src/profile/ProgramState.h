#pragma once
// State the whole program shares, from start-up to exit. Only the user
// interface thread touches it.

#include "profile/CompressionRec.h"
#include "profile/ModemParams.h"

#include <QString>

namespace qvr {

class TIniFile;

extern TIniFile* IniFile;              // qvr.ini in AppDir; owned by the main window
extern QString AppDir;                 // the program folder, no trailing "/"
extern TModemParams ModemParams;       // the profile in use
extern bool VoiceFeatures;             // the modem passed the voice check
extern TCompressionRec CurCompression; // the voice coding in use

// Fills ModemParams from the Modem section (and Params/UseLine, UseLineRes).
void LoadModemParams();

// AppDir + "/" + name: every data file of the program lives there.
QString AppFile(const QString& name);

}  // namespace qvr
