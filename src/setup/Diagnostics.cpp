#include "setup/Diagnostics.h"

#include "engine/ModemEngine.h"
#include "library/catalogue/UserFormats.h"
#include "log/Monitor.h"
#include "platform/Clock.h"
#include "platform/WholeFile.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "setup/ModemDiscovery.h"
#include "setup/QueryMemo.h"
#include "setup/SetupMessages.h"


#include <cmath>

namespace qvr {

TDiagnostics::TDiagnostics(TfmModem& modem, TQueryMemo& memo, TSetupMessages& messages,
                           TDiscoveryProgress* progress)
    : modem_(modem), memo_(memo), messages_(messages), progress_(progress)
{
}

const QStringList& TDiagnostics::Commands()
{
    static const QStringList commands{
        "ate0",     "ati0",     "ati1",     "ati2",     "ati3",     "ati4",        "ati5",        "ati6",
        "ati7",     "ati8",     "ati9",     "ati10",    "at+fclass=8", "at+fclass=?", "at+VNH=?", "at+FMI?",
        "at+FMM?",  "at+FMR?",  "at+GMI?",  "at+GMM?",  "at+GMR?",  "at+FLO=?",    "at+VIP=?",    "at+VTS=?",
        "at+VXT=?", "at+VGR=?", "at+VGT=?", "at+VIT=?", "at+VLS=?", "at+VRA=?",    "at+VRN=?",    "at+VSD=?",
        "at+VSM=?", "at+VTD=?", "at+VDR=?", "at+VDT=?", "at+VEM=?", "at+VBT=?",    "at+VPP=?",    "at+VPR=?"};
    return commands;
}

void TDiagnostics::RestoreModem(bool wasOn, const QString& ringingCaller)
{
    // The queries leave the modem in voice mode ("at+fclass=8"), where many
    // modems ring as <DLE>R: it goes back to what the modem-on sequence
    // makes of it, or off again if it was off.
    if (!wasOn) {
        modem_.ClosePort();
        return;
    }
    if (!modem_.PortOpen) return;  // gone meanwhile: it is waited for where it is meant to be on
    if (!modem_.InitModem()) {
        modem_.ClosePort();
        return;
    }
    if (!fmSettings->cbAutoMode) return;
    modem_.EnableAutoRecord();
    // The modem-on sequence forgets the caller of a call that rang before
    // the queries: the call, ringing on, is recorded with it.
    if (!ringingCaller.isEmpty()) modem_.ResumeCallerId(ringingCaller, 0);
}

bool TDiagnostics::RunDiagnostics()
{
    Log(QStringLiteral("Diagnostics"));
    // The queries would go to a modem sending voice, and end the recording.
    if (modem_.Receiving) {
        messages_.Error(QStringLiteral("Diagnostics cannot run while a call is being recorded"));
        return false;
    }
    const bool wasOn = modem_.PortOpen;
    if (!wasOn && !modem_.OpenPort(ModemParams.Port, true)) {
        messages_.Error(modem_.OpenErrorMessage(ModemParams.Port));
        return false;
    }

    memo_.Clear();
    const QDateTime now = Clock().Now();
    const TProcessorInfo processor = Processor();
    memo_.Append(FormatShortDate(now.date()));
    memo_.Append(FormatTime(now.time()));
    memo_.Append(SystemName());
    memo_.Append(processor.Name + QLatin1Char(' ') + QString::number(processor.Mhz) + QStringLiteral("Mhz"));
    memo_.Append(QStringLiteral(" "));

    if (progress_) progress_->Begin(QStringLiteral("Progress..."));
    const QString ringingCaller = modem_.RingCount > 0 ? modem_.CallerText : QString();
    if (fmSettings->cbAutoMode) modem_.DisableAutoRecord();
    const QStringList& commands = Commands();
    bool cancelled = false;
    for (qsizetype k = 0; k < commands.size(); ++k) {
        if (Cancelled && Cancelled()) {
            cancelled = true;
            break;
        }
        if (progress_) progress_->SetPosition(static_cast<int>(std::nearbyint((k + 1) * 100.0 / commands.size())));
        memo_.Append(commands[k]);
        QString reply;
        // A refused or unanswered query is noted and the run goes on.
        if (modem_.QueryModem(commands[k], reply) != crOk) {
            memo_.Append(QStringLiteral("ERROR"));
        } else {
            if (!reply.isEmpty()) memo_.Append(reply);
            memo_.Append(QStringLiteral("OK"));
        }
        memo_.Append(QStringLiteral(" "));
    }
    if (progress_) progress_->End();
    RestoreModem(wasOn, ringingCaller);
    if (cancelled) return false;

    QByteArray data;
    for (const QString& line : memo_.Lines()) data += line.toUtf8() + "\r\n";
    const QString fileName = AppFile(QLatin1String(kFileName));
    if (QString error; !ReplaceWholeFile(fileName, data, &error)) {
        messages_.Error(QStringLiteral("%1 cannot be written: %2").arg(fileName, error));
        return false;
    }
    return true;
}

}  // namespace qvr
