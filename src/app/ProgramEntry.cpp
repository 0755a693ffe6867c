#include "app/ProgramEntry.h"

#include "app/AskSupport.h"
#include "app/CallLogExport.h"
#include "app/CallerIdWindow.h"
#include "app/ImportContactsCommand.h"
#include "app/LibraryWiring.h"
#include "app/MailActions.h"
#include "app/ModemActions.h"
#include "app/ModemKeeper.h"
#include "app/ModemSetup.h"
#include "app/NoticeWiring.h"
#include "app/phonebook/PhoneBookWiring.h"
#include "app/PlayerControls.h"
#include "app/PostProcessEntries.h"
#include "app/QvrApplication.h"
#include "app/RecordingControl.h"
#include "app/RetentionKeeper.h"
#include "app/SaveAsActions.h"
#include "app/SetupModemCommand.h"
#include "app/StartupInit.h"
#include "app/StartupNotices.h"
#include "app/settings/SettingsCommand.h"
#include "app/settings/RetentionPage.h"
#include "app/settings/SettingsDialog.h"
#include "app/shell/MainWindow.h"
#include "audio/WaveFormat.h"
#include "audio/display/LevelDisplay.h"
#include "audio/playback/PlaybackEngine.h"
#include "engine/ModemEngine.h"
#include "library/RecordingsLibrary.h"
#include "library/list/RecordingList.h"
#include "library/list/MoveToForm.h"
#include "library/list/SelectFolderForm.h"
#include "log/Monitor.h"
#include "platform/FolderLock.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceIdentity.h"
#include "platform/Prompts.h"
#include "platform/TerminationSignals.h"
#include "postprocess/VoEqzerForm.h"
#include "postprocess/VolLevelForm.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "setup/QueryModemWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

namespace qvr {

TProgram::TProgram(const QString& appDir, const TStartOptions& options)
{
    mainWindow_ = std::make_unique<TfmQvr>(appDir, options.Argument1);
    library_ = std::make_unique<TRecordingsLibrary>(mainWindow_->pnlTree, mainWindow_->pnlList,
                                                    mainWindow_->Actions, mainWindow_->Actions);
    libraryWiring_ = std::make_unique<TLibraryWiring>(*mainWindow_, *library_);
    callLogExport_ = std::make_unique<TCallLogExport>(*mainWindow_, *library_);
    phoneBook_ = std::make_unique<TPhoneBookWiring>(*mainWindow_, *library_);
    player_ = std::make_unique<TPlayerControls>(*mainWindow_);
    {
        // Play, Pause and Stop follow the list: enabled when the folder has rows.
        const TMainActions& a = mainWindow_->Actions;
        TRecordingList& list = library_->List();
        list.RowActions.insert(list.RowActions.end(), {a.Play1, a.Pause1, a.Stop1, a.TrayPlay, a.TrayStop});
        list.UpdateActions();
    }
    settings_ = std::make_unique<TfmSettings>(FormatDescription);
    fmSettings = settings_.get();
    PaintLevelPanel(*mainWindow_);
    QObject::connect(mainWindow_->pBox, &TLevelDisplay::BlockRefused, mainWindow_.get(),
                     [](const QString& message) { Prompts().ShowNotice(message, TNoticeKind::Error); });
    volLevel_ = std::make_unique<TfmVolLevel>(mainWindow_->pBox, mainWindow_.get());
    fmVolLevel = volLevel_.get();
    askSupport_ = std::make_unique<TfmAskSupport>(mainWindow_.get());
    monitor_ = std::make_unique<TfmMonitor>(AppFile(QStringLiteral("Events.log")),
                                            [](const QString& message) { Prompts().ShowNotice(message, TNoticeKind::Error); });
    fmMonitor = monitor_.get();
    for (const QString& line : library_->Opened().LogLines) Log(line);
    moveToForm_ = std::make_unique<TMoveToForm>(mainWindow_.get());
    MoveToForm = moveToForm_.get();
    voEqzer_ = std::make_unique<TfmVoEqzer>(mainWindow_->pBox, mainWindow_.get());
    postProcess_ = std::make_unique<TPostProcessEntries>(*mainWindow_, *library_, *volLevel_, *voEqzer_);
    modem_ = std::make_unique<TfmModem>();
    fmModem = modem_.get();
    phoneBook_->ConnectModem(*modem_);
    modemSetup_ = std::make_unique<TModemSetup>(*mainWindow_, *modem_);
    modemKeeper_ = std::make_unique<TModemKeeper>(*mainWindow_, *modem_);
    modemActions_ = std::make_unique<TModemActions>(*mainWindow_, *modem_, *modemKeeper_);
    mailActions_ = std::make_unique<TMailActions>(*mainWindow_, *library_, modemSetup_->Diagnostics(),
                                                  modemSetup_->QueryWindow(), *askSupport_);
    saveAs_ = std::make_unique<TSaveAsActions>(*mainWindow_, *library_);
    mainWindow_->Hooks.Receiving = [] { return fmModem && fmModem->Receiving; };
    recordingControl_ = std::make_unique<TRecordingControl>(*mainWindow_, *modem_);
    noticeWiring_ = std::make_unique<TNoticeWiring>(*mainWindow_, *library_, *modem_, *recordingControl_);
    noticeWiring_->BookName = phoneBook_->NameLookup();
    callLogExport_->BookName = phoneBook_->NameLookup();
    initQvr_ = std::make_unique<TfmInitQVR>(*mainWindow_, *modem_, *modemKeeper_,
                                            [this](const TIniFile& ini) { library_->ApplySettings(ini); },
                                            &modemSetup_->Wizard());
    audio_ = std::make_unique<TfmAudio>();
    fmAudio = audio_.get();
    settingsDraft_ = std::make_unique<TfmSettings>(FormatDescription);
    settingsDialog_ =
        std::make_unique<TSettingsDialog>(*settingsDraft_, *modem_, &modemSetup_->Wizard(), mainWindow_.get());
    settingsCommand_ =
        std::make_unique<TSettingsCommand>(*mainWindow_, *modem_, *modemKeeper_, *settingsDialog_, *initQvr_);
    retention_ = std::make_unique<TRetentionKeeper>(*library_);
    retention_->InUse = [this](const QString& file) {
        const QFileInfo asked(file);
        if (player_->PlaybackActive() && QFileInfo(player_->Mplayer1.FileName) == asked) return true;
        for (const TPostProcessForm* form : {static_cast<TPostProcessForm*>(volLevel_.get()),
                                             static_cast<TPostProcessForm*>(voEqzer_.get())}) {
            if (form->isVisible() && QFileInfo(form->EditedFile) == asked) return true;
        }
        return false;
    };
    // A recording in progress, or a dialog that may be about to act on a row.
    retention_->Busy = [] { return (fmModem && fmModem->Receiving) || QApplication::activeModalWidget(); };
    settingsDialog_->tsRetention->Survey = [this] { return retention_->Retention().Survey(); };
    // What the page said would go, goes once the settings are in use.
    QObject::connect(settingsDialog_.get(), &QDialog::accepted, retention_.get(), &TRetentionKeeper::RunSoon,
                     Qt::QueuedConnection);
}

void TProgram::Start()
{
    initQvr_->Run();
    if (!mainWindow_->CloseGranted()) recordingControl_->RecoverInterruptedRecording();
    callerId_ = std::make_unique<TfmCallerID>();
    ConnectCallerId(*modem_, *callerId_, phoneBook_->CallerIdLookup());
    selectFolder_ = std::make_unique<TfmSelectFolder>(mainWindow_.get());
    fmSelectFolder = selectFolder_.get();
    retention_->Check();
}

TProgram::~TProgram()
{
    // Reverse order of creation; the logger writes its file as it goes.
    fmSelectFolder = nullptr;
    selectFolder_.reset();
    callerId_.reset();
    retention_.reset();
    fmAudio = nullptr;
    audio_.reset();
    settingsCommand_.reset();
    settingsDialog_.reset();
    settingsDraft_.reset();
    initQvr_.reset();
    noticeWiring_.reset();
    recordingControl_.reset();
    mainWindow_->Hooks.Receiving = nullptr;
    saveAs_.reset();
    mailActions_.reset();
    modemActions_.reset();
    modemKeeper_.reset();
    modemSetup_.reset();
    fmModem = nullptr;
    modem_.reset();
    postProcess_.reset();
    voEqzer_.reset();
    MoveToForm = nullptr;
    moveToForm_.reset();
    monitor_.reset();
    askSupport_.reset();
    fmVolLevel = nullptr;
    volLevel_.reset();
    settings_.reset();
    player_.reset();
    phoneBook_.reset();
    callLogExport_.reset();
    libraryWiring_.reset();
    library_.reset();
    mainWindow_.reset();
}

int RunQvr(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const TStartOptions options = ParseCommandLine(arguments);
    // Answered before anything is created: no window, no program folder.
    if (!options.Error.isEmpty()) {
        std::fprintf(stderr, "qvr: %s\n\n%s", qPrintable(options.Error), qPrintable(UsageText()));
        return 2;
    }
    if (options.Help) {
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("Quorvel %s\n", QVR_VERSION);
        return 0;
    }
    if (options.SetupModem) return RunSetupModem(argc, argv, options);
    if (options.ExportCalls) return RunExportCalls(argc, argv, options);
    if (!options.ImportContacts.isEmpty()) return RunImportContacts(argc, argv, options);

    TQvrApplication app(argc, argv);
    const QString appDir = instance::ResolveAppDir(options.Home);

    // Taken over before anything is made or listens. A stop (the closer,
    // SIGTERM, SIGINT) ends the program as the end of a session does,
    // whatever dialog is open; one asked for before the window exists ends
    // it as soon as it does.
    TTerminationSignals termination;
    TInstanceChannel channel;
    if (!channel.ClaimOrRestoreOther()) return 0;
    // Another program on the same folder (started with another runtime
    // folder) is not found through the channel.
    TFolderLock folderLock(appDir);
    if (!folderLock.TryLock()) {
        const QString message = folderLock.HolderMessage();
        std::fprintf(stderr, "qvr: %s\n", qPrintable(message));
        if (!QGuiApplication::platformName().startsWith(QLatin1String("offscreen"))) Prompts().ShowError(message);
        return 3;
    }

    TfmQvr* window = nullptr;
    bool stopAsked = false;
    const auto stop = [&window, &stopAsked] {
        if (window) window->EndSession();
        stopAsked = true;
        if (!window) QCoreApplication::exit(0);  // a box about a failed start
    };
    QObject::connect(&channel, &TInstanceChannel::CloseRequested, &channel, stop);
    QObject::connect(&termination, &TTerminationSignals::Received, &termination, [stop](int number) {
        Log(QStringLiteral("Stop requested by signal %1").arg(number));
        stop();
    });

    // What start-up has to say (no sound server, a file set aside, no
    // modem) waits until the modem is open and the window shown.
    auto notices = std::make_unique<TStartupNotices>();
    std::unique_ptr<TProgram> program;
    try {
        program = std::make_unique<TProgram>(appDir, options);
    } catch (const std::exception& e) {
        notices.reset();
        std::fprintf(stderr, "qvr: %s\n", e.what());
        if (!stopAsked) Prompts().ShowError(QString::fromStdString(e.what()));
        return 1;
    }
    window = &program->MainWindow();
    QObject::connect(&channel, &TInstanceChannel::RestoreRequested, window, &TfmQvr::ShowFromTray);
    if (stopAsked) window->EndSession();

    // The rest of start-up waits for the modem, and on a first start for the
    // user in the modem wizard: it runs inside the message loop, so a stop
    // meanwhile ends every dialog and the program.
    QTimer::singleShot(0, window, [&program, &notices, window] {
        notices->LogHeld();
        program->Start();
        if (!window->CloseGranted()) {
            StartupComplete = true;
            window->FinishStartup(fmModem->PortOpen);
            window->ShowAtStart();
        }
        notices->Release();
    });
    const int code = app.exec();
    StartupComplete = false;
    // A stop from now on finds no window; the closer hears of the end when
    // the channel goes, after everything is written.
    window = nullptr;
    program.reset();
    notices.reset();
    return code;
}

}  // namespace qvr
