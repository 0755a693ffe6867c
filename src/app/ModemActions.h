#pragma once
// The main window's Modem On and Modem Off (menu and tray): the user's
// switch. Keeping the modem on meanwhile is the modem keeper's.

#include <QObject>

namespace qvr {

class TfmModem;
class TfmQvr;
class TModemKeeper;

class TModemActions : public QObject {
    Q_OBJECT
public:
    TModemActions(TfmQvr& window, TfmModem& modem, TModemKeeper& keeper);

    void acModemOnExecute();
    void acModemOffExecute();

private:
    TfmQvr& window_;
    TfmModem& modem_;
    TModemKeeper& keeper_;
};

}  // namespace qvr
