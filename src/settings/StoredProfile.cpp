#include "settings/StoredProfile.h"

#include "profile/ProgramState.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

namespace qvr {

void LoadModemParams()
{
    using namespace ini::modem;
    auto s = [](QLatin1String key) { return IniFile->ReadString(ini::kModem, key, QString()); };
    TModemParams& p = ModemParams;
    p.DriverDate = s(kDriverDate);
    p.Manufacturer = s(kManufacturer);
    p.DeviceDesc = s(kDeviceDesc);
    p.Model = s(kModel);
    p.Reset = s(kReset);
    p.Answer = s(kAnswer);
    // Spelled out: a library source that uses namespace ini may share this
    // one's unity batch, and ini has a kMonitor of its own.
    p.Monitor = s(ini::modem::kMonitor);
    p.Port = IniFile->ReadInteger(ini::kModem, kPort, 1);
    p.VoiceMode = s(kVoiceMode);
    p.InitVoice = s(kInitVoice);
    p.DisCallerId = s(kDisCallerId);
    p.ForCallerId = s(kForCallerId);
    p.UnfCallerId = s(kUnfCallerId);
    p.Distinctive = s(kDistinctive);
    p.SpeakerVol = s(kSpeakerVol);
    p.LineSelT = s(kLineSelT);
    p.LineSelTRes = s(kLineSelTRes);
    p.BeepTone = s(kBeepTone);
    p.SilenceTimer = s(kSilenceTimer);
    p.ToneGeneration = s(kToneGeneration);
    p.VoiceProcess = s(kVoiceProcess);
    p.VoiceTrx = s(kVoiceTrx);
    p.VoiceRec = s(kVoiceRec);
    p.VoiceCompression = s(kVoiceCompression);
    p.RecGain = s(kRecGain);
    p.SpeakerOn = s(kSpeakerOn);
    p.SpeakerOff = s(kSpeakerOff);
    p.MicGain = s(kMicGain);
    p.SpeakerGain = s(kSpeakerGain);
    p.UseLine = IniFile->ReadString(ini::kParams, ini::params::kUseLine, QString());
    p.UseLineRes = IniFile->ReadString(ini::kParams, ini::params::kUseLineRes, QString());
}

}  // namespace qvr
