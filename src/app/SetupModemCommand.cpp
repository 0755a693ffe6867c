/*
 * Runs modem set-up without a window. It installs prompts that write to standard error, parses the
 * requested COM port and stops if another instance holds the instance channel. It then builds the
 * settings, monitor, modem, discovery and wizard objects, points the program-wide globals at them
 * while they live, and runs discovery and the wizard. Exit codes come from TSetupModemExit, and
 * the summary reads back what the wizard stored.
 */
#include "app/SetupModemCommand.h"

#include "app/SetupPrompts.h"
#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "engine/serial/PortMap.h"
#include "log/Monitor.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceIdentity.h"
#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/StoredProfile.h"
#include "settings/IniKeys.h"
#include "settings/config/IniFile.h"
#include "setup/CapabilityReader.h"
#include "setup/ModemDiscovery.h"
#include "setup/ModemWizard.h"
#include "setup/ProfileSnapshot.h"
#include "setup/QueryMemo.h"

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>

#include <cstdio>

namespace qvr {

namespace {

const QString kNeedsVoice = QStringLiteral("recording needs a voice modem that answers the V.253 voice commands");

// Flushes after each line so that stderr messages and the stdout summary keep their order when
// both go to the same pipe or log.
void Say(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

// Every message the windows would show, on one line of standard error.
// Questions get their cautious answer.
class TStderrPrompts final : public TPrompts {
public:
    void ShowMessage(const QString& text) override { Show(text); }
    void ShowError(const QString& text) override { Show(text); }
    void ShowNotice(const QString& text, TNoticeKind) override { Show(text); }
    bool Confirm(const QString& text) override
    {
        Show(text);
        return false;
    }
    TPromptButton AskYesNoCancel(const QString& text) override
    {
        Show(text);
        return TPromptButton::Cancel;
    }
    TPromptButton AskSaveChanges(const QString& text) override
    {
        Show(text);
        return TPromptButton::Cancel;
    }
    // No text can be entered without a window, so every picker returns nothing and ExecDialog
    // reports Rejected, as if the user had cancelled.
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FolderName(const QString&, const QString&) override { return {}; }
    std::optional<QFont> ChooseFont(const QFont&) override { return {}; }
    std::optional<QColor> ChooseColor(const QColor&) override { return {}; }
    int ExecDialog(QDialog&) override { return QDialog::Rejected; }

private:
    static void Show(const QString& text)
    {
        // Example: "No modem\n\n  Check the cable " is printed as "qvr: No modem - Check the
        // cable": blank lines are dropped and each line is trimmed.
        QStringList lines;
        for (const QString& line : TQueryMemo::SplitLines(text)) {
            if (!line.trimmed().isEmpty()) lines << line.trimmed();
        }
        Say(stderr, QStringLiteral("qvr: ") + lines.join(QStringLiteral(" - ")));
    }
};

// What was stored, from the files the wizard wrote.
void PrintSummary()
{
    Say(stdout, QStringLiteral("Model: %1").arg(ModemParams.Model));
    Say(stdout, QStringLiteral("Manufacturer: %1").arg(ModemParams.Manufacturer));
    Say(stdout, QStringLiteral("Port: COM%1 (%2)").arg(ModemParams.Port).arg(ComPortDevice(ModemParams.Port)));
    // Voice features and the coding row come from the ini file, not from ModemParams; without
    // voice features no coding lines are printed.
    const bool voice = IniFile->ReadBool(ini::kParams, ini::params::kVoicefeatures, false);
    Say(stdout, QStringLiteral("Voice features: %1").arg(voice ? QStringLiteral("yes") : QStringLiteral("no")));
    if (!voice) return;
    // An empty row means no compression entry was stored, so the raw command from ModemParams is
    // printed instead.
    const QString row = IniFile->ReadString(ini::kParams, ini::params::kCompression, {});
    if (row.isEmpty()) {
        Say(stdout, QStringLiteral("Coding: none recognised (%1)").arg(ModemParams.VoiceCompression));
        return;
    }
    // The row indexes Compressions.d; a row that cannot be read prints no coding line, but the
    // command and codec format still follow.
    const std::optional<TCompressionRec> c =
        ReadCompressionRecord(AppFile(QStringLiteral("Compressions.d")), row.toInt());
    if (c) {
        Say(stdout, QStringLiteral("Coding: row %1, %2 (%3), %4 bits, %5 samples/s")
                        .arg(row, c->Name.Text(), c->cmid.Text(), c->bps.Text(), c->vsr.Text()));
    }
    Say(stdout, QStringLiteral("Command: %1").arg(ModemParams.VoiceCompression));
    const QString format = IniFile->ReadString(ini::kModemCompression, ini::format::kDesc, {});
    Say(stdout, QStringLiteral("Codec format: %1").arg(format.isEmpty() ? QStringLiteral("none") : format));
}

// The COM number asked for: 0 for the first modem found, -1 when malformed.
int PortAskedFor(const QString& text)
{
    // Examples: "" gives 0, "com3" gives 3 because case is ignored, "COM123" gives -1 because it
    // fails the pattern, and a number above MaxComNumber gives -1.
    if (text.isEmpty()) return 0;
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,2})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(text);
    const int n = match.hasMatch() ? match.captured(1).toInt() : -1;
    return n >= 1 && n <= MaxComNumber ? n : -1;
}

}  // namespace

int RunSetupModem(int argc, char** argv, const TStartOptions& options)
{
    // No window is ever shown; the logger still needs a widget application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The variable is set before the QApplication is constructed, because Qt chooses the platform
    // plugin during construction.
    QApplication app(argc, argv);
    TStderrPrompts prompts;
    // From here on, every Prompts() call made by the wizard, discovery or monitor is written to
    // standard error.
    SetPrompts(&prompts);

    const int asked = PortAskedFor(options.SetupPort);
    if (asked < 0) {
        Say(stderr, QStringLiteral("qvr: --setup-modem takes a port COM1 to COM16, not \"%1\"").arg(options.SetupPort));
        return smNoModem;
    }
    const QString appDir = instance::ResolveAppDir(options.Home);
    TInstanceChannel channel;
    // A running Quorvel holds the modem and may write the same files.
    if (!channel.ClaimOrRestoreOther(false)) {
        Say(stderr, QStringLiteral("qvr: Quorvel is running for this user: close it (qvrClose) before setting the "
                                   "modem up"));
        return smProgramRuns;
    }
    if (!EnterAppDir(appDir)) {
        Say(stderr, QStringLiteral("qvr: cannot use the program folder %1").arg(appDir));
        return smNoModem;
    }
    AppDir = appDir;

    int result = smNoModem;
    try {
        // The program-wide state points at these objects while they live.
        struct TReleaseGlobals {
            ~TReleaseGlobals()
            {
                fmModem = nullptr;
                fmMonitor = nullptr;
                fmSettings = nullptr;
                IniFile = nullptr;
            }
        } release;
        TIniFile ini(AppFile(QStringLiteral("qvr.ini")));
        IniFile = &ini;
        TfmSettings settings(FormatDescription);
        fmSettings = &settings;
        TfmMonitor monitor(AppFile(QStringLiteral("Events.log")),
                           [&prompts](const QString& message) { prompts.ShowError(message); });
        fmMonitor = &monitor;
        TfmModem modem;
        fmModem = &modem;
        TPlainQueryMemo memo;
        TSetupPrompts messages;
        TfmParse parse(modem, memo, messages);
        const std::unique_ptr<TInstalledModemList> installed = SystemModemList();
        TModemDiscovery discovery(modem, *installed);
        TModemWizard wizard(modem, parse, discovery, messages);

        discovery.FindModems();
        // The index is 1-based into FoundModems: with no port asked for, the first modem found is
        // taken; otherwise the loop looks for the asked port and leaves 0 when none matches.
        // Example: asked 3 with modems on COM1 and COM3 gives index 2.
        int index = discovery.FoundCount > 0 && asked == 0 ? 1 : 0;
        for (int k = 1; k <= discovery.FoundCount && index == 0; ++k) {
            if (discovery.FoundModems[k].Port == asked) index = k;
        }
        if (discovery.FoundCount <= 0) {
            // Nothing found changes nothing: the profile in qvr.ini stays.
            prompts.ShowMessage(discovery.NoModemMessage());
        } else if (index == 0) {
            QString message = QStringLiteral("No modem found on COM%1").arg(asked);
            if (const QString problem = discovery.PortProblem(asked); !problem.isEmpty()) message += '\n' + problem;
            prompts.ShowMessage(message);
        } else {
            wizard.Confirm(index);
            // A modem was confirmed, so the result can no longer be smNoModem; it becomes smVoice
            // only if the wizard replaced the profile and RecordingObstacle returns nothing.
            result = smNoVoice;
            // Otherwise the message has said why, and what stayed.
            if (wizard.Replaced) {
                // Reloads ModemParams from what the wizard just wrote, so PrintSummary shows the
                // profile that was stored.
                LoadModemParams();
                PrintSummary();
                const QString obstacle = RecordingObstacle();
                if (obstacle.isEmpty()) result = smVoice;
                else Say(stderr, QStringLiteral("qvr: this modem cannot record calls: %1; %2").arg(obstacle, kNeedsVoice));
            }
        }
    } catch (const std::exception& e) {
        // An exception raised after start-up counts as a modem that could not be used.
        Say(stderr, QStringLiteral("qvr: ") + QString::fromLocal8Bit(e.what()));
        result = smNoVoice;
    }
    SetPrompts(nullptr);
    return result;
}

}  // namespace qvr
