#include "setup/ModemWizard.h"

#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/config/IniFile.h"
#include "settings/config/IniSections.h"
#include "setup/CapabilityReader.h"
#include "setup/CapabilityReplies.h"
#include "setup/CodingChoice.h"
#include "setup/ModemDiscovery.h"

#include <QCoreApplication>

#include <cmath>

namespace qvr {

namespace {

const QString kOk = QStringLiteral("ok");
const QString kNone = QStringLiteral("none");

void WriteModem(const char* key, const QString& value)
{
    IniFile->WriteString(kIniModem, QLatin1String(key), value);
}

}  // namespace

TModemWizard::TModemWizard(TfmModem& modem, TfmParse& parse, TModemDiscovery& discovery)
    : modem_(modem), parse_(parse), discovery_(discovery)
{
}

void TModemWizard::ApplyDefaultCommands(int index)
{
    TModemParams& entry = discovery_.FoundModems.at(static_cast<std::size_t>(index));
    entry = DefaultCommandSet(entry);
}

TWizardOutcome TModemWizard::Confirm(int index)
{
    if (index < 1 || index > TModemDiscovery::MaxModems) return TWizardOutcome::Closed;
    ModemParams = discovery_.FoundModems[static_cast<std::size_t>(index)];
    if (View) View->SetBusy(true);
    QCoreApplication::processEvents();

    // The engine's port on the chosen modem, whatever it had open before.
    modem_.ClosePort();
    if (!modem_.OpenPort(ModemParams.Port, false)) {
        IniFile->WriteBool(kIniParams, QStringLiteral("Voicefeatures"), false);
        Prompts().ShowError(QStringLiteral("Error detected opening Com%1\nPossible cause\n"
                                           "Your modem is bound to another software such as a fax software")
                                .arg(ModemParams.Port));
        if (View) View->SetBusy(false);
        return TWizardOutcome::StayOpen;
    }
    modem_.SendCommand(QStringLiteral("atE0"), QStringLiteral("echo off.."), kOk);
    if (modem_.SendCommand(QStringLiteral("at"), QStringLiteral("at"), kOk) != crOk) {
        IniFile->WriteBool(kIniParams, QStringLiteral("Voicefeatures"), false);
        Prompts().ShowError(QStringLiteral("Error detected\nPossible cause\nYour modem is not connected to port"));
        modem_.ClosePort();
        return TWizardOutcome::Closed;
    }

    // Identity as discovery found it: the default commands reach the entry
    // only with the voice set-up, so a first confirmation stores "Reset"
    // and "answer" empty.
    WriteModem("DriverDate", ModemParams.DriverDate);
    WriteModem("Manufacturer", ModemParams.Manufacturer);
    WriteModem("DeviceDesc", ModemParams.DeviceDesc);
    WriteModem("Model", ModemParams.Model);
    WriteModem("Reset", ModemParams.Reset);
    WriteModem("answer", ModemParams.Answer);
    WriteModem("monitor", ModemParams.Monitor);
    IniFile->WriteInteger(kIniModem, QStringLiteral("port"), ModemParams.Port);

    const QString check = QStringLiteral("checking V.253 standard");
    VoiceFeatures = modem_.SendCommand(QStringLiteral("at+fclass=8"), check, kOk) == crOk &&
                    modem_.SendCommand(QStringLiteral("at+vls=0"), check, kOk) == crOk;
    if (VoiceFeatures) SetUpVoice(index);
    else WriteNoVoice();
    if (View) View->SetBusy(false);
    modem_.ClosePort();
    return TWizardOutcome::Closed;
}

void TModemWizard::SetUpVoice(int index)
{
    int stage = 0;
    auto nextStage = [&] {
        ++stage;
        if (View) View->SetGauge(static_cast<int>(std::nearbyint(stage * 100.0 / VoiceStages)));
    };
    // A command the modem refuses, or does not answer, is stored as "none".
    auto tested = [&](const char* key, const QString& command) {
        WriteModem(key, modem_.SendCommand(command, command, kOk) == crOk ? command : kNone);
        nextStage();
    };
    // The middle of the range the modem reports, with the range itself.
    auto gain = [&](const QString& query, const QString& prefix, const char* minKey, const char* maxKey,
                    const char* key, const QString& command) {
        QString reply;
        if (modem_.QueryModem(query, reply) != crOk) {
            WriteModem(key, kNone);
        } else {
            std::pair range{0, 0};
            ParseGainRange(reply, prefix, range);
            IniFile->WriteInteger(kIniModem, QLatin1String(minKey), range.first);
            IniFile->WriteInteger(kIniModem, QLatin1String(maxKey), range.second);
            WriteModem(key, command + QString::number((range.first + range.second) / 2));
        }
        nextStage();
    };

    if (View) View->ShowGauge(true);
    IniFile->WriteBool(kIniParams, QStringLiteral("Voicefeatures"), true);
    ApplyDefaultCommands(index);
    ModemParams = discovery_.FoundModems[static_cast<std::size_t>(index)];
    if (View) View->SetGauge(0);
    const TModemParams& p = ModemParams;

    WriteModem("VoiceMode", p.VoiceMode);
    tested("InitVoice", p.InitVoice);
    tested("DisCallerId", p.DisCallerId);
    tested("ForCallerId", p.ForCallerId);
    tested("UnfCallerId", p.UnfCallerId);
    tested("Distinctive", p.Distinctive);

    Log(QStringLiteral("now vsm"));
    if (parse_.ReadModemCodings(false)) {
        ChooseModemCoding();
        if (IniFile->SectionExists(QStringLiteral("Modem compression")))
            IniFile->EraseSection(QStringLiteral("Modem compression"));
        MatchCodecFormat();
    }
    nextStage();
    Log(QStringLiteral("now vls"));
    parse_.ReadLineSelection();
    nextStage();

    // Silence is detected by the program, not by the modem.
    WriteModem("SilenceTimer", kNone);
    WriteModem("ToneGeneration", p.ToneGeneration);
    WriteModem("VoiceProcess", p.VoiceProcess);
    WriteModem("VoiceTrx", p.VoiceTrx);
    WriteModem("VoiceRec", p.VoiceRec);

    gain(QStringLiteral("at+VGR=?"), QStringLiteral("+VGR:"), "vgrMin", "vgrMax", "RecGain",
         QStringLiteral("at+vgr="));
    gain(QStringLiteral("at+VGT=?"), QStringLiteral("+VGT:"), "vgtMin", "vgtMax", "SpeakerVol",
         QStringLiteral("at+vgt="));

    tested("SpeakerOn", p.SpeakerOn);
    tested("SpeakerOff", p.SpeakerOff);
    tested("MicGain", p.MicGain);
    tested("SpeakerGain", p.SpeakerGain);

    IniFile->WriteString(kIniParams, QStringLiteral("UseLine"), IniFile->ReadString(kIniModem, QStringLiteral("LineSel_T"), {}));
    IniFile->WriteString(kIniParams, QStringLiteral("UseLineRes"),
                         IniFile->ReadString(kIniModem, QStringLiteral("LineSel_T#"), {}));
    IniFile->WriteInteger(kIniParams, QStringLiteral("Timeout"), 4);
    if (View) View->ShowGauge(false);
}

void TModemWizard::WriteNoVoice()
{
    for (const char* key : {"VoiceMode", "InitVoice", "DisCallerId", "ForCallerId", "UnfCallerId", "Distinctive",
                            "SpeakerVol", "LineSel_T", "LineSel_T#", "BeepTone", "SilenceTimer", "ToneGeneration",
                            "VoiceProcess", "VoiceTrx", "VoiceRec", "RecGain", "SpeakerOn", "SpeakerOff", "MicGain",
                            "SpeakerGain"}) {
        WriteModem(key, kNone);
    }
    IniFile->WriteBool(kIniParams, QStringLiteral("Voicefeatures"), false);
    IniFile->WriteInteger(kIniParams, QStringLiteral("Timeout"), 4);
}

}  // namespace qvr
