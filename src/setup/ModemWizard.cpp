#include "setup/ModemWizard.h"

#include "engine/ModemEngine.h"
#include "log/Monitor.h"
#include "profile/ProgramState.h"
#include "settings/GainCommand.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"
#include "setup/CapabilityReader.h"
#include "setup/CapabilityReplies.h"
#include "setup/CodingChoice.h"
#include "setup/ModemDiscovery.h"
#include "setup/ProfileSnapshot.h"
#include "setup/SetupMessages.h"

#include <QCoreApplication>

#include <cmath>

namespace qvr {

namespace {

using namespace ini;

const QString kOk = QStringLiteral("ok");
const QString kNone = QStringLiteral("none");

void WriteModem(QLatin1String key, const QString& value)
{
    IniFile->WriteString(kModem, key, value);
}

}  // namespace

TModemWizard::TModemWizard(TfmModem& modem, TfmParse& parse, TModemDiscovery& discovery, TSetupMessages& messages)
    : modem_(modem), parse_(parse), discovery_(discovery), messages_(messages)
{
}

void TModemWizard::ApplyDefaultCommands(int index)
{
    TModemParams& entry = discovery_.FoundModems.at(static_cast<std::size_t>(index));
    entry = DefaultCommandSet(entry);
}

TWizardOutcome TModemWizard::Confirm(int index)
{
    Replaced = false;
    if (index < 1 || index > TModemDiscovery::MaxModems) return TWizardOutcome::Closed;
    // The profile in use stays in use until the new modem has answered.
    const TModemParams inUse = ModemParams;
    ModemParams = discovery_.FoundModems[static_cast<std::size_t>(index)];
    if (View) View->SetBusy(true);
    QCoreApplication::processEvents();

    // The engine's port on the chosen modem, whatever it had open before,
    // with the speed and flow control of the settings. Until the modem has
    // answered, the profile in qvr.ini is left as it is.
    modem_.ClosePort();
    if (!modem_.OpenPort(ModemParams.Port, false)) {
        QString message = QStringLiteral("Error detected opening Com%1\nPossible cause\n"
                                         "Your modem is bound to another software such as a fax software")
                              .arg(ModemParams.Port);
        if (!modem_.OpenFailure.isEmpty()) message += QLatin1Char('\n') + modem_.OpenFailure;
        messages_.Error(message);
        if (View) View->SetBusy(false);
        ModemParams = inUse;
        return TWizardOutcome::StayOpen;
    }
    modem_.SendCommand(QStringLiteral("atE0"), QStringLiteral("echo off.."), kOk);
    if (modem_.SendCommand(QStringLiteral("at"), QStringLiteral("at"), kOk) != crOk) {
        messages_.Error(QStringLiteral("Error detected\nPossible cause\nYour modem is not connected to port"));
        modem_.ClosePort();
        ModemParams = inUse;
        return TWizardOutcome::Closed;
    }

    const TProfileSnapshot before = TProfileSnapshot::Take();
    // A new profile starts afresh (nothing of another modem's may stay),
    // but the serial line's speed and flow control are the user's choice.
    StartNewProfile();
    // Identity as discovery found it: the default commands reach the entry
    // only with the voice set-up, so a first confirmation stores "Reset"
    // and "answer" empty.
    WriteModem(modem::kDriverDate, ModemParams.DriverDate);
    WriteModem(modem::kManufacturer, ModemParams.Manufacturer);
    WriteModem(modem::kDeviceDesc, ModemParams.DeviceDesc);
    WriteModem(modem::kModel, ModemParams.Model);
    WriteModem(modem::kReset, ModemParams.Reset);
    WriteModem(modem::kAnswer, ModemParams.Answer);
    WriteModem(modem::kMonitor, ModemParams.Monitor);
    IniFile->WriteInteger(kModem, modem::kPort, ModemParams.Port);

    const QString check = QStringLiteral("checking V.253 standard");
    VoiceFeatures = modem_.SendCommand(QStringLiteral("at+fclass=8"), check, kOk) == crOk &&
                    modem_.SendCommand(QStringLiteral("at+vls=0"), check, kOk) == crOk;
    if (VoiceFeatures) SetUpVoice(index);
    else WriteNoVoice();
    if (View) View->SetBusy(false);
    modem_.ClosePort();

    const QString obstacle = RecordingObstacle();
    if (!obstacle.isEmpty() && before.CouldRecord()) {
        // A modem that cannot record (absent voice, garbled replies) does
        // not replace one that could.
        const int port = ModemParams.Port;
        before.Restore();
        Log(QStringLiteral("COM%1 cannot record (%2): the profile of COM%3 is kept").arg(port).arg(obstacle).arg(before.Port()));
        messages_.Error(QStringLiteral("The modem on COM%1 cannot record calls: %2.\n"
                                       "The modem profile of COM%3 is kept.")
                            .arg(port)
                            .arg(obstacle)
                            .arg(before.Port()));
        return TWizardOutcome::Closed;
    }
    Replaced = true;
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
    auto tested = [&](QLatin1String key, const QString& command) {
        WriteModem(key, modem_.SendCommand(command, command, kOk) == crOk ? command : kNone);
        nextStage();
    };
    // The middle of the range the modem reports, with the range itself.
    auto gain = [&](const QString& query, const QString& prefix, QLatin1String minKey, QLatin1String maxKey,
                    QLatin1String key, const QString& command) {
        QString reply;
        if (modem_.QueryModem(query, reply) != crOk) {
            WriteModem(key, kNone);
        } else {
            std::pair range{0, 0};
            ParseGainRange(reply, prefix, range);
            IniFile->WriteInteger(kModem, minKey, range.first);
            IniFile->WriteInteger(kModem, maxKey, range.second);
            // A reversed range (read as -1 to -1) has no middle the modem
            // would take: no value is sent then.
            const bool usable = UsableGainRange(range.first, range.second).has_value();
            WriteModem(key, usable ? command + QString::number((range.first + range.second) / 2) : kNone);
        }
        nextStage();
    };

    if (View) View->ShowGauge(true);
    IniFile->WriteBool(kParams, params::kVoicefeatures, true);
    ApplyDefaultCommands(index);
    ModemParams = discovery_.FoundModems[static_cast<std::size_t>(index)];
    if (View) View->SetGauge(0);
    const TModemParams& p = ModemParams;

    WriteModem(modem::kVoiceMode, p.VoiceMode);
    tested(modem::kInitVoice, p.InitVoice);
    tested(modem::kDisCallerId, p.DisCallerId);
    tested(modem::kForCallerId, p.ForCallerId);
    tested(modem::kUnfCallerId, p.UnfCallerId);
    tested(modem::kDistinctive, p.Distinctive);

    Log(QStringLiteral("now vsm"));
    if (parse_.ReadModemCodings(false)) {
        ChooseModemCoding();
        if (IniFile->SectionExists(kModemCompression)) IniFile->EraseSection(kModemCompression);
        if (!MatchCodecFormat()) messages_.Error(kNoCodecFormatMessage);
    }
    nextStage();
    Log(QStringLiteral("now vls"));
    parse_.ReadLineSelection();
    nextStage();

    // Silence is detected by the program, not by the modem.
    WriteModem(modem::kSilenceTimer, kNone);
    WriteModem(modem::kToneGeneration, p.ToneGeneration);
    WriteModem(modem::kVoiceProcess, p.VoiceProcess);
    WriteModem(modem::kVoiceTrx, p.VoiceTrx);
    WriteModem(modem::kVoiceRec, p.VoiceRec);

    gain(QStringLiteral("at+VGR=?"), QStringLiteral("+VGR:"), modem::kVgrMin, modem::kVgrMax, modem::kRecGain,
         QStringLiteral("at+vgr="));
    gain(QStringLiteral("at+VGT=?"), QStringLiteral("+VGT:"), modem::kVgtMin, modem::kVgtMax, modem::kSpeakerVol,
         QStringLiteral("at+vgt="));

    tested(modem::kSpeakerOn, p.SpeakerOn);
    tested(modem::kSpeakerOff, p.SpeakerOff);
    tested(modem::kMicGain, p.MicGain);
    tested(modem::kSpeakerGain, p.SpeakerGain);

    IniFile->WriteString(kParams, params::kUseLine, IniFile->ReadString(kModem, modem::kLineSelT, {}));
    IniFile->WriteString(kParams, params::kUseLineRes, IniFile->ReadString(kModem, modem::kLineSelTRes, {}));
    IniFile->WriteInteger(kParams, params::kTimeout, 4);
    if (View) View->ShowGauge(false);
}

void TModemWizard::StartNewProfile()
{
    QStringList kept;
    for (const QLatin1String key : {modem::kBaudrate, modem::kFlowControl}) {
        kept << (IniFile->ValueExists(kModem, key) ? IniFile->ReadString(kModem, key, {}) : QString());
    }
    IniFile->EraseSection(kModem);
    if (!kept[0].isEmpty()) WriteModem(modem::kBaudrate, kept[0]);
    if (!kept[1].isEmpty()) WriteModem(modem::kFlowControl, kept[1]);
}

void TModemWizard::WriteNoVoice()
{
    using namespace modem;
    for (const QLatin1String key :
         {kVoiceMode, kInitVoice, kDisCallerId, kForCallerId, kUnfCallerId, kDistinctive, kSpeakerVol, kLineSelT,
          kLineSelTRes, kBeepTone, kSilenceTimer, kToneGeneration, kVoiceProcess, kVoiceTrx, kVoiceRec, kRecGain,
          kSpeakerOn, kSpeakerOff, kMicGain, kSpeakerGain}) {
        WriteModem(key, kNone);
    }
    IniFile->WriteBool(kParams, params::kVoicefeatures, false);
    IniFile->WriteInteger(kParams, params::kTimeout, 4);
    // The start-up says once that this modem cannot record.
    IniFile->WriteBool(kParams, params::kNoVoiceMsgShown, false);
}

}  // namespace qvr
