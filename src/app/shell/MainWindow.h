#pragma once
// The main window: a shell that lays out the controls the rest of the
// program works with and wires the components that own each concern.

#include "app/shell/MainActions.h"

#include <QMainWindow>

#include <functional>
#include <initializer_list>
#include <memory>

class QFrame;
class QLabel;
class QSlider;
class QSplitter;
class QToolButton;
class QUrl;

namespace qvr {

class TDialogPlacement;
class TIniFile;
class TLevelDisplay;
class TTrayIcon;

// Set once every window and module of the program exists.
extern bool StartupComplete;

// What the shell asks of components that later join it. A hook that is not
// set means the component is absent: nothing plays, nothing records.
struct TShellHooks {
    std::function<bool()> PlayerPlaying;       // the built-in player is playing
    std::function<bool()> Receiving;           // the modem engine is receiving a call
    std::function<void()> StopAction;          // acStopExecute
    std::function<void()> StopPlayback;        // Stop's playback half: stops a playing, paused or wound player
    std::function<bool()> TakeRecordRequest;   // idle: the engine asked to record (and the request is cleared)
    std::function<void()> RecordAction;        // acRecordExecute
    std::function<void()> SaveTree;            // Tree.ini
    std::function<void(TIniFile&)> SaveColumnWidths;
    std::function<int()> ListWidthForTypicalRow;  // the recordings list showing a typical row whole
    std::function<bool(int key)> DeveloperKey;  // Alt+digit keys handled by other components
};

class TfmQvr : public QMainWindow {
    Q_OBJECT
public:
    // Makes `appDir` current, opens qvr.ini and restores the placement.
    TfmQvr(const QString& appDir, const QString& argument1, QWidget* parent = nullptr);
    ~TfmQvr() override;

    TMainActions Actions;
    TShellHooks Hooks;

    // Tool bar: record navigator, Delete, Search, Email to, Help.
    QToolButton* tbFirst = nullptr;
    QToolButton* tbPrior = nullptr;
    QToolButton* tbNext = nullptr;
    QToolButton* tbLast = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbSearch = nullptr;
    QToolButton* tbEmail = nullptr;
    QToolButton* tbHelp = nullptr;
    // Level display panel (60 pixels) and the display in it.
    QFrame* Panel3 = nullptr;
    TLevelDisplay* pBox = nullptr;
    // Player row.
    QSlider* TrackBar1 = nullptr;  // position, 0 to 1000
    QLabel* lbTime = nullptr;      // beside it: elapsed and total time
    QToolButton* Playsb1 = nullptr;
    QToolButton* PauseSb1 = nullptr;
    QToolButton* StopSb1 = nullptr;
    QToolButton* PrevSb1 = nullptr;
    QToolButton* NextSb1 = nullptr;
    QToolButton* RecSb1 = nullptr;
    QSlider* TrackBar2 = nullptr;  // volume, 0 to 16
    // Work area: folder tree on the left, recordings list on the right.
    QSplitter* Splitter1 = nullptr;
    QWidget* pnlTree = nullptr;
    QWidget* pnlList = nullptr;
    // Status bar panels 0 to 2.
    QLabel* StatusPanel[3] = {nullptr, nullptr, nullptr};
    TTrayIcon* TrayIcon = nullptr;

    bool ExitRequested = true;
    bool Closing = false;
    bool RedirectionEnabled = false;
    bool TreeSavePending = false;
    bool SessionEnding = false;
    bool DeveloperKeys = false;

    void SetStatusText(int panel, const QString& text);
    // Controls (actions, buttons, menus) are enabled only once a component
    // has wired them: a control whose work is not built stays disabled.
    static void MarkImplemented(std::initializer_list<QObject*> controls);
    static void SetControlEnabled(QObject* control, bool enabled);
    // Record everywhere it is offered: the tool button, the menu entry and
    // the tray entry.
    void SetRecordEnabled(bool enabled);
    // The entry's last steps: Record disabled without an open port, status panels.
    void FinishStartup(bool portOpen);
    // Shown, or kept in the notification area when started at log-on; inside
    // the screen's available area, and at a first start as wide as a
    // typical row of the list needs.
    void ShowAtStart();
    void ShowFromTray();
    // Help > Contents, F1, the Help button: Help.html in the desktop's browser.
    void OpenHelp();
    // How documents are opened: the desktop's program for them.
    std::function<bool(const QUrl&)> OpenUrl;
    // Closes the window for good ("E&xit", tray "Exit").
    void RequestExit();
    // The session ends, or the program is told to stop (the closer, SIGTERM,
    // SIGINT): it ends whatever dialog is open and whatever the run-at-log-on
    // setting, asking nothing; a call being recorded is stopped and
    // catalogued first.
    void EndSession();
    // A close was granted (the program is ending).
    bool CloseGranted() const { return closeGranted_; }

    static constexpr int kDesignLeft = 415;
    static constexpr int kDesignTop = 210;
    static constexpr int kDesignWidth = 492;
    static constexpr int kDesignHeight = 476;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildToolBar();
    QWidget* BuildPlayerRow();
    void BuildStatusBar();
    void FitStatusPanel(int panel, const QString& text);
    void FitWidthToBars();
    static constexpr int kStatusWidths[3] = {80, 80, 50};
    void WireShellActions();
    void RestorePlacement();
    bool CloseQuery();
    void CloseSteps();
    // Opens a shipped document; where nothing opens it, says where it is.
    void OpenDocument(const QString& what, const QString& file, const QString& opener);
    // The close the end of a session grants: no question, no hiding.
    void GrantClose();
    void OnIdle();
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    std::unique_ptr<TIniFile> iniFile_;
    TDialogPlacement* dialogPlacement_ = nullptr;
    QString argument1_;
    bool firstStart_ = false;  // no placement saved yet
    bool closeGranted_ = false;
};

}  // namespace qvr
