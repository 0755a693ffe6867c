#pragma once
// Every action of the main window, named as the rest of the program knows
// them, with the menu bar and the tray menu built from them.

#include "library/LibraryActions.h"

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace qvr {

// The File menu's list entries and the " &Tree " menu come from the library.
struct TMainActions : TListActions, TTreeActions {
    // File
    QAction* ExportCallLog1 = nullptr;  // "Export call log..."
    QAction* SaveAs1 = nullptr;  // the marked recordings as Opus, MP3, FLAC or 16-bit WAV
    QAction* Exit1 = nullptr;
    // Recorder (menu items run the same handlers as the player row buttons)
    QAction* Play1 = nullptr;
    QAction* Pause1 = nullptr;
    QAction* Stop1 = nullptr;
    QAction* Previous1 = nullptr;  // "Rewind"
    QAction* Next1 = nullptr;      // "Fast forward"
    QAction* Record1 = nullptr;
    // Post processing
    QAction* mnLevel = nullptr;
    QAction* mnEqualizer = nullptr;
    // Options
    QAction* Settings1 = nullptr;
    QAction* PhoneBook1 = nullptr;  // "Phone book..."
    QMenu* Modem1 = nullptr;
    QAction* On1 = nullptr;
    QAction* Off1 = nullptr;
    QAction* Diagnostics = nullptr;
    // Help
    QMenu* Help1 = nullptr;
    QAction* Contents1 = nullptr;
    QMenu* OtherProducts1 = nullptr;
    QAction* SonefaUSB1 = nullptr;
    QAction* ReportProblem1 = nullptr;
    QAction* About1 = nullptr;
    // Tray menu
    QAction* TrayShow = nullptr;
    QAction* TrayPlay = nullptr;
    QAction* TrayStop = nullptr;
    QAction* TrayRecord = nullptr;
    QAction* TrayModemOn = nullptr;
    QAction* TrayModemOff = nullptr;
    QAction* TrayExit = nullptr;
};

// Creates the actions owned by `owner` and fills the menu bar. Every action
// starts disabled unless the shell itself handles it; the components that
// implement an action enable it when they are wired in.
void BuildMainMenus(QWidget* owner, QMenuBar* bar, TMainActions& a);
QMenu* BuildTrayMenu(QWidget* owner, TMainActions& a);

}  // namespace qvr
