#include "settings/StoredProfile.h"

#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/GainCommand.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"

namespace qvr {

namespace {

// The gain command of `key` as it can be sent to the modem; a stored value
// the modem would refuse is mended, and the log says how.
QString SendableGainOf(QLatin1String key, QLatin1String minKey, QLatin1String maxKey)
{
    using namespace ini;
    const QString stored = IniFile->ReadString(kModem, key, QString());
    // A profile made by hand may name no range: V.253's whole span.
    const bool ranged = IniFile->ValueExists(kModem, minKey) || IniFile->ValueExists(kModem, maxKey);
    const std::optional<TGainRange> range =
        ranged ? UsableGainRange(IniFile->ReadInteger(kModem, minKey, 0), IniFile->ReadInteger(kModem, maxKey, 255))
               : TGainRange{0, 255};
    QString repair;
    const QString sendable = SendableGain(stored, range, repair);
    if (!repair.isEmpty()) Log(QStringLiteral("Modem/%1 \"%2\" %3").arg(key, stored, repair));
    return sendable;
}

}  // namespace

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
    p.SpeakerVol = SendableGainOf(kSpeakerVol, kVgtMin, kVgtMax);
    p.LineSelT = s(kLineSelT);
    p.LineSelTRes = s(kLineSelTRes);
    p.BeepTone = s(kBeepTone);
    p.SilenceTimer = s(kSilenceTimer);
    p.ToneGeneration = s(kToneGeneration);
    p.VoiceProcess = s(kVoiceProcess);
    p.VoiceTrx = s(kVoiceTrx);
    p.VoiceRec = s(kVoiceRec);
    p.VoiceCompression = s(kVoiceCompression);
    p.RecGain = SendableGainOf(kRecGain, kVgrMin, kVgrMax);
    p.SpeakerOn = s(kSpeakerOn);
    p.SpeakerOff = s(kSpeakerOff);
    p.MicGain = s(kMicGain);
    p.SpeakerGain = s(kSpeakerGain);
    p.UseLine = IniFile->ReadString(ini::kParams, ini::params::kUseLine, QString());
    p.UseLineRes = IniFile->ReadString(ini::kParams, ini::params::kUseLineRes, QString());
}

}  // namespace qvr
