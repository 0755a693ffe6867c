/*
 * Defines the shared globals; IniFile starts null and the others hold their defaults.
 */
#include "profile/ProgramState.h"

namespace qvr {

TIniFile* IniFile = nullptr;
QString AppDir;
TModemParams ModemParams;
bool VoiceFeatures = false;
TCompressionRec CurCompression;

QString AppFile(const QString& name)
{
    return AppDir + QLatin1Char('/') + name;
}

}  // namespace qvr
