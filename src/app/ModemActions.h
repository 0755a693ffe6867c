#pragma once
// The main window's Modem On and Modem Off (menu and tray), and what the
// window shows of the port: status panel 0 and the checked menu items.

#include <QObject>

namespace qvr {

class TfmModem;
class TfmQvr;

class TModemActions : public QObject {
    Q_OBJECT
public:
    TModemActions(TfmQvr& window, TfmModem& modem);

    void acModemOnExecute();
    void acModemOffExecute();

    // Disables Record everywhere: the port could not be opened.
    void DisableRecord();

private:
    void ShowPortState(bool open);

    TfmQvr& window_;
    TfmModem& modem_;
};

}  // namespace qvr
