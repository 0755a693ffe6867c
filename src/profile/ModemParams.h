#pragma once
// The modem profile: the exact AT command text to send for each voice
// function, or "none" where the modem refused that command.

#include <QString>

namespace qvr {

struct TModemParams {
    QString DriverDate;
    QString Manufacturer;
    QString DeviceDesc;
    QString Model;
    QString Reset;
    QString Answer;
    QString Monitor;
    qint32 Port = 1;
    QString VoiceMode;
    QString InitVoice;
    QString DisCallerId;
    QString ForCallerId;
    QString UnfCallerId;
    QString Distinctive;
    QString SpeakerVol;
    QString LineSelT;
    QString LineSelTRes;
    QString BeepTone;
    QString SilenceTimer;
    QString ToneGeneration;
    QString VoiceProcess;
    QString VoiceTrx;
    QString VoiceRec;
    QString VoiceCompression;
    QString RecGain;
    QString SpeakerOn;
    QString SpeakerOff;
    QString MicGain;
    QString SpeakerGain;
    QString UseLine;
    QString UseLineRes;

    bool operator==(const TModemParams&) const = default;
};

// True when a profile command stands for "the modem refused it".
inline bool IsRefused(const QString& command)
{
    return command.toUpper().contains(QLatin1String("NONE"));
}

// The command set the initialisation wizard proposes before it tests each one.
TModemParams DefaultCommandSet(const TModemParams& identity);

}  // namespace qvr
