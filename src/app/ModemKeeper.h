#pragma once
// Keeps the modem on while it is meant to be on. Switching it on opens the
// port with the modem-on sequence and watches the line as the settings say;
// whenever the port is not open meanwhile (the modem absent at start,
// unplugged, failing its modem-on sequence, or left closed after a failure)
// it is tried again every few seconds until it is back or switched off. The
// window shows the port's state (status panel 0, the checked Modem items)
// and, once, that the modem is being waited for.

#include <QObject>
#include <QString>
#include <QTimer>

namespace qvr {

class TfmModem;
class TfmQvr;

class TModemKeeper : public QObject {
    Q_OBJECT
public:
    TModemKeeper(TfmQvr& window, TfmModem& modem);

    // The modem is meant to be on from now on. Opens the port unless it is
    // open; false when the modem cannot be switched on (the engine's
    // OpenErrorMessage says why): it is then waited for.
    bool SwitchOn();
    // The modem is meant to be off: no longer tried.
    void SwitchOff();
    bool MeantOn() const { return meantOn_; }
    bool Waiting() const { return waiting_; }

    // While held, nothing reopens the port: the modem set-up has it.
    class THold {
    public:
        explicit THold(TModemKeeper& keeper) : keeper_(keeper) { ++keeper_.holds_; }
        ~THold() { --keeper_.holds_; }
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TModemKeeper& keeper_;
    };

    // How often the port is looked at while the modem is meant to be on. A
    // modem that is there but does not answer is asked less and less often,
    // up to once in kLongestWaitTicks looks.
    static constexpr int kReopenMs = 2000;
    static constexpr int kLongestWaitTicks = 30;
    QTimer tmReopen;

    static const QString kWaitingText;  // status panel 0 while the modem is waited for

private:
    void ShowPortState(bool open);
    // The modem is on: the line is watched as the settings say and Record is offered.
    void ModemIsOn();
    void StartWaiting();
    void TryReopen();

    TfmQvr& window_;
    TfmModem& modem_;
    bool meantOn_ = false;
    bool waiting_ = false;
    int holds_ = 0;
    int skipTicks_ = 0;   // looks left before the next try of a modem that does not answer
    int failedTries_ = 0;
};

}  // namespace qvr
