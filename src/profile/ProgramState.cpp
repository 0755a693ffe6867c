#include "profile/ProgramState.h"

#include "settings/config/IniFile.h"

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

void LoadModemParams()
{
    const QString m = QStringLiteral("Modem");
    auto s = [&](const char* key) { return IniFile->ReadString(m, QLatin1String(key), QString()); };
    TModemParams& p = ModemParams;
    p.DriverDate = s("DriverDate");
    p.Manufacturer = s("Manufacturer");
    p.DeviceDesc = s("DeviceDesc");
    p.Model = s("Model");
    p.Reset = s("Reset");
    p.Answer = s("answer");
    p.Monitor = s("monitor");
    p.Port = IniFile->ReadInteger(m, QStringLiteral("port"), 1);
    p.VoiceMode = s("VoiceMode");
    p.InitVoice = s("InitVoice");
    p.DisCallerId = s("DisCallerId");
    p.ForCallerId = s("ForCallerId");
    p.UnfCallerId = s("UnfCallerId");
    p.Distinctive = s("Distinctive");
    p.SpeakerVol = s("SpeakerVol");
    p.LineSelT = s("LineSel_T");
    p.LineSelTRes = s("LineSel_T#");
    p.BeepTone = s("BeepTone");
    p.SilenceTimer = s("SilenceTimer");
    p.ToneGeneration = s("ToneGeneration");
    p.VoiceProcess = s("VoiceProcess");
    p.VoiceTrx = s("VoiceTrx");
    p.VoiceRec = s("VoiceRec");
    p.VoiceCompression = s("VoiceCompression");
    p.RecGain = s("RecGain");
    p.SpeakerOn = s("SpeakerOn");
    p.SpeakerOff = s("SpeakerOff");
    p.MicGain = s("MicGain");
    p.SpeakerGain = s("SpeakerGain");
    p.UseLine = IniFile->ReadString(QStringLiteral("Params"), QStringLiteral("UseLine"), QString());
    p.UseLineRes = IniFile->ReadString(QStringLiteral("Params"), QStringLiteral("UseLineRes"), QString());
}

}  // namespace qvr
