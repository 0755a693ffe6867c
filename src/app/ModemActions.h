#pragma once
// The main window's Modem On and Modem Off (menu and tray), and what the
// window shows of the port: status panel 0 and the checked menu items. A
// modem that fails while on is reopened by itself once its device is back.

#include <QObject>
#include <QTimer>

namespace qvr {

class TfmModem;
class TfmQvr;

class TModemActions : public QObject {
    Q_OBJECT
public:
    TModemActions(TfmQvr& window, TfmModem& modem);

    void acModemOnExecute();
    void acModemOffExecute();

    // How often a failed device is looked for.
    static constexpr int kReopenMs = 2000;
    QTimer tmReopen;

private:
    void ShowPortState(bool open);
    // The modem is on again: the line is watched as the settings say and
    // Record is offered.
    void ModemIsOn();
    void DeviceFailed();
    void TryReopen();

    TfmQvr& window_;
    TfmModem& modem_;
};

}  // namespace qvr
