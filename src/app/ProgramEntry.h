#pragma once

#include "platform/AppFolder.h"

#include <memory>

namespace qvr {

class TfmAskSupport;
class TfmAudio;
class TfmCallerID;
class TLibraryWiring;
class TMailActions;
class TfmModem;
class TfmMonitor;
class TModemActions;
class TModemKeeper;
class TModemSetup;
class TPhoneBookWiring;
class TPlayerControls;
class TPostProcessEntries;
class TRecordingControl;
class TRetentionKeeper;
class TSaveAsActions;
class TfmInitQVR;
class TSettingsCommand;
class TSettingsDialog;
class TfmQvr;
class TfmSelectFolder;
class TfmSettings;
class TMoveToForm;
class TRecordingsLibrary;
class TfmVoEqzer;
class TfmVolLevel;
class TNoticeWiring;
class TCallLogExport;

// Every window and module of the program, created in a fixed order and
// destroyed in the reverse order.
class TProgram {
public:
    // Creates the windows and modules up to the start-up initialisation.
    TProgram(const QString& appDir, const TStartOptions& options);
    ~TProgram();

    // The start-up initialisation (profile, settings, the modem's port) and
    // the windows created after it; runs inside the message loop.
    void Start();

    TfmQvr& MainWindow() { return *mainWindow_; }
    TRecordingsLibrary& Library() { return *library_; }
    TPlayerControls& Player() { return *player_; }
    TNoticeWiring& Notices() { return *noticeWiring_; }
    TCallLogExport& CallLog() { return *callLogExport_; }
    TPhoneBookWiring& PhoneBook() { return *phoneBook_; }

private:
    // Declaration order is creation order.
    std::unique_ptr<TfmQvr> mainWindow_;
    std::unique_ptr<TRecordingsLibrary> library_;  // opens with the main window
    std::unique_ptr<TLibraryWiring> libraryWiring_;
    std::unique_ptr<TCallLogExport> callLogExport_;
    std::unique_ptr<TPhoneBookWiring> phoneBook_;
    std::unique_ptr<TPlayerControls> player_;  // with the main window: picks the volume device
    std::unique_ptr<TfmSettings> settings_;
    std::unique_ptr<TfmVolLevel> volLevel_;
    std::unique_ptr<TfmAskSupport> askSupport_;
    std::unique_ptr<TfmMonitor> monitor_;
    std::unique_ptr<TMoveToForm> moveToForm_;
    std::unique_ptr<TfmVoEqzer> voEqzer_;
    std::unique_ptr<TPostProcessEntries> postProcess_;
    std::unique_ptr<TfmModem> modem_;
    std::unique_ptr<TModemSetup> modemSetup_;
    std::unique_ptr<TModemKeeper> modemKeeper_;
    std::unique_ptr<TModemActions> modemActions_;
    std::unique_ptr<TMailActions> mailActions_;
    std::unique_ptr<TSaveAsActions> saveAs_;
    std::unique_ptr<TRecordingControl> recordingControl_;
    std::unique_ptr<TNoticeWiring> noticeWiring_;
    std::unique_ptr<TfmInitQVR> initQvr_;
    std::unique_ptr<TfmAudio> audio_;
    std::unique_ptr<TfmSettings> settingsDraft_;  // what the settings dialog edits until it is closed
    std::unique_ptr<TSettingsDialog> settingsDialog_;
    std::unique_ptr<TSettingsCommand> settingsCommand_;
    std::unique_ptr<TRetentionKeeper> retention_;
    std::unique_ptr<TfmCallerID> callerId_;
    std::unique_ptr<TfmSelectFolder> selectFolder_;
};

// The main program: single instance, creation, message loop.
int RunQvr(int argc, char** argv);

}  // namespace qvr
