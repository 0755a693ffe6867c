/*
 * Performs the start-up sequence. EnsureModemProfile loads the profile when qvr.ini names a port;
 * otherwise it runs the wizard or stores that there are no voice features. After a pause, and
 * unless closing was already granted, ApplySettings copies the stored settings into the window and
 * switches the modem on when a modem section exists. Most values are read through the IniFile
 * global, which must be set before Run.
 */
#include "app/StartupInit.h"

#include "app/ModemKeeper.h"
#include "engine/ModemEngine.h"
#include "engine/serial/TickWait.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "app/shell/MainWindow.h"
#include "profile/ProgramState.h"
#include "platform/Prompts.h"
#include "settings/SettingsStore.h"
#include "settings/StoredProfile.h"
#include "settings/config/IniFile.h"
#include "setup/ModemWizardForm.h"
#include "settings/IniKeys.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>

namespace qvr {

TfmInitQVR::TfmInitQVR(TfmQvr& window, TfmModem& modem, TModemKeeper& keeper,
                       std::function<void(const TIniFile&)> applyToLibrary, TSpecModemForm* wizard)
    : QObject(&window), window_(window), modem_(modem), keeper_(keeper), applyToLibrary_(std::move(applyToLibrary)),
      wizard_(wizard)
{
    setObjectName(QStringLiteral("fmInitQVR"));
}

void TfmInitQVR::Run()
{
    EnsureModemProfile();
    DelayTicks(9);
    // Closed meanwhile (the closer answered while the notice showed): the
    // program is ending, so no port is opened.
    if (window_.CloseGranted()) return;
    ApplySettings();
}

void TfmInitQVR::EnsureModemProfile()
{
    // A missing ini file, or a port of 0 or no port key, is treated as having no profile.
    if (QFile::exists(AppFile(QStringLiteral("qvr.ini"))) && IniFile->ReadInteger(ini::kModem, ini::modem::kPort, 0) != 0) {
        LoadModemParams();
        return;
    }
    if (wizard_) {
        wizard_->FindModems();
        // If closing was granted during the search, the wizard is not run and no message is shown.
        if (window_.CloseGranted()) return;
        if (wizard_->FoundCount() != 0) {
            wizard_->Execute();
            LoadModemParams();
            return;
        }
    }
    // Stored as false so that ApplyToWindow reads VoiceFeatures as false instead of its default of
    // true.
    IniFile->WriteBool(ini::kParams, ini::params::kVoicefeatures, false);
    const QString message = wizard_ ? wizard_->NoModemMessage() : QStringLiteral("        No modem detected        ");
    // section(…, 1) drops the message's first line, so the log gets the lines after it; a one-line
    // message logs only the prefix.
    Log(QStringLiteral("No modem detected. ") + message.section(QLatin1Char('\n'), 1));
    Prompts().ShowMessage(message);
}

void TfmInitQVR::ApplySettings()
{
    ApplyToWindow();
    // The port is opened only when the ini file has a modem section.
    if (IniFile->SectionExists(ini::kModem)) SwitchModemOn();
}

void TfmInitQVR::ApplyToWindow()
{
    LoadModemParams();
    VoiceFeatures = IniFile->ReadBool(ini::kParams, ini::params::kVoicefeatures, true);
    fmSettings->cbExtPlayer = IniFile->ReadBool(ini::kParams, ini::params::kExtPlayer, false);
    fmSettings->edExtPlayer = IniFile->ReadString(ini::kParams, ini::params::kPlayer, QString());
    window_.TrackBar2->setValue(IniFile->ReadInteger(ini::kParams, ini::params::kVolume, 8));
    if (applyToLibrary_) applyToLibrary_(*IniFile);
    const QList<int> sizes = window_.Splitter1->sizes();
    const int tree = IniFile->ReadInteger(ini::kParams, ini::params::kSplitter, sizes.value(0));
    // Keeps the splitter's total size: the tree gets the stored size and the other pane gets the
    // remainder, clamped at 0. Example: panes of 200 and 600 with 300 stored become 300 and 500.
    window_.Splitter1->setSizes({tree, std::max(0, sizes.value(0) + sizes.value(1) - tree)});

    const bool modemSection = IniFile->SectionExists(ini::kModem);
    if (modemSection) {
        const QString table = AppFile(QStringLiteral("Compressions.d"));
        if (QFile::exists(table)) {
            // Row 0 is read when no compression is stored; a row the table cannot supply leaves
            // CurCompression unchanged and shows the error.
            const auto row = ReadCompressionRecord(table, IniFile->ReadInteger(ini::kParams, ini::params::kCompression, 0));
            if (row) CurCompression = *row;
            else Prompts().ShowError(QStringLiteral("Read beyond end of file"));
        }
        // Said once for the modem set up, not at every start.
        if (!VoiceFeatures && !IniFile->ReadBool(ini::kParams, ini::params::kNoVoiceMsgShown, false)) {
            IniFile->WriteBool(ini::kParams, ini::params::kNoVoiceMsgShown, true);
            Prompts().ShowError(QStringLiteral("Your modem does not support V.253/IS-101 standard\n"
                                               "Recording needs a voice modem that answers the V.253 voice commands: "
                                               "plug one in and choose Find modems in the settings."));
        }
        window_.SetRecordEnabled(VoiceFeatures);
    }
    // mkdir returns false when the folder already exists, and the result is ignored.
    QDir(AppDir).mkdir(QStringLiteral("wav"));
    // Previous and next start disabled, both the buttons and their actions.
    for (QObject* c : std::initializer_list<QObject*>{window_.PrevSb1, window_.NextSb1, window_.Actions.Previous1,
                                                       window_.Actions.Next1})
        TfmQvr::SetControlEnabled(c, false);
    if (Catalogue) Catalogue->RunDataChange();
}

void TfmInitQVR::SwitchModemOn()
{
    // Absent or not answering, the modem is waited for: the message may stay
    // up while it comes back.
    if (!keeper_.SwitchOn()) Prompts().ShowError(modem_.OpenErrorMessage(ModemParams.Port));
}

}  // namespace qvr
