/*
 * Builds the command set the wizard proposes. The identity profile is copied, so its driver date,
 * maker, description, model, port and any field not set below carry through unchanged. Monitor,
 * LineSelTRes, UseLine and UseLineRes are never assigned here, so they keep whatever the identity
 * held.
 */
#include "profile/ModemParams.h"

namespace qvr {

TModemParams DefaultCommandSet(const TModemParams& identity)
{
    TModemParams p = identity;
    p.VoiceMode = QStringLiteral("at+fclass=8");
    p.InitVoice = QStringLiteral("at+vid");
    p.Reset = QStringLiteral("atz");
    p.Answer = QStringLiteral("ats0=0");
    p.DisCallerId = QStringLiteral("at+vcid=0");
    p.ForCallerId = QStringLiteral("at+vcid=1");
    p.UnfCallerId = QStringLiteral("at+vcid=2");
    p.Distinctive = QStringLiteral("at+vdr=0");
    p.SpeakerVol = QStringLiteral("at+vgt=128");
    p.RecGain = QStringLiteral("at+vgr=128");
    p.LineSelT = QStringLiteral("at+vls=1");
    p.BeepTone = QStringLiteral("at+vtd=100");
    p.SilenceTimer = QStringLiteral("at+vsd=127,255");
    p.ToneGeneration = QStringLiteral("at+vts=");
    p.VoiceProcess = QStringLiteral("at+vtr");
    p.VoiceTrx = QStringLiteral("at+vtx");
    p.VoiceRec = QStringLiteral("at+vrx");
    p.VoiceCompression = QStringLiteral("at+vsm=128");
    p.SpeakerOn = QStringLiteral("at+vsp=1");
    p.SpeakerOff = QStringLiteral("at+vsp=0");
    p.MicGain = QStringLiteral("at+vgm=128");
    p.SpeakerGain = QStringLiteral("at+vgs=128");
    return p;
}

}  // namespace qvr
