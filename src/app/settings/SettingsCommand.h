#pragma once
// The main window's "Settings...": the settings dialog shown while the modem
// stays on and calls go on being recorded, then the settings applied again.
// The port is closed only for what needs it: "Find modems", and a change of
// port, speed or flow control once the dialog is closed.

#include "app/ModemKeeper.h"
#include "app/settings/SettingsDialog.h"

#include <QObject>
#include <QString>

#include <optional>

namespace qvr {

class TfmInitQVR;
class TfmModem;
class TfmQvr;

class TSettingsCommand : public QObject, public TModemPortLender {
    Q_OBJECT
public:
    TSettingsCommand(TfmQvr& window, TfmModem& modem, TModemKeeper& keeper, TSettingsDialog& dialog,
                     TfmInitQVR& init);
    ~TSettingsCommand() override;

    void Settings1Click();

    // The port lent to "Find modems".
    bool CallBeingRecorded() const override;
    bool CallRinging() const override;
    void LendPort() override;
    void TakePortBack() override;

private:
    // What the open port and the modem-on sequence were set up with.
    struct TLineSetUp {
        int Port = 0;
        QString Speed;
        QString Flow;
        bool CallerId = false;
        QString ForCallerId;
        QString DisCallerId;
        bool operator==(const TLineSetUp&) const = default;
    };
    static TLineSetUp LineSetUp();
    // The dialog's settings taken into use: the port reopened, the
    // modem-on sequence run again or the line armed anew, as far as they
    // changed.
    void ApplyToModem(bool autoModeBefore);

    TfmQvr& window_;
    TfmModem& modem_;
    TModemKeeper& keeper_;
    TSettingsDialog& dialog_;
    TfmInitQVR& init_;
    TLineSetUp inUse_;
    std::optional<TModemKeeper::THold> lent_;
};

// The main window's level display and its panel in the background colour
// of the settings.
void PaintLevelPanel(TfmQvr& window);

}  // namespace qvr
