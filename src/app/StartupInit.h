#pragma once
// What every start does once the windows and the engine exist: make sure a
// modem profile exists, load it, apply the stored settings to the main
// window, decide whether recording is possible, open the modem's port and
// arm automatic recording. The settings dialog applies its settings to the
// window again once it has been closed.

#include <QObject>

#include <functional>

namespace qvr {

class TfmModem;
class TfmQvr;
class TIniFile;
class TModemKeeper;
class TSpecModemForm;

class TfmInitQVR : public QObject {
    Q_OBJECT
public:
    // `applyToLibrary` gives the list and the tree their font and column
    // widths from the configuration. `wizard` finds and sets up a modem when
    // the profile names no port.
    TfmInitQVR(TfmQvr& window, TfmModem& modem, TModemKeeper& keeper,
               std::function<void(const TIniFile&)> applyToLibrary, TSpecModemForm* wizard = nullptr);

    // EnsureModemProfile, a pause of 9 ticks, ApplySettings.
    void Run();
    void EnsureModemProfile();
    // ApplyToWindow, then the modem switched on when there is a profile.
    void ApplySettings();
    // The profile loaded and the stored settings applied to the window.
    void ApplyToWindow();
    // The modem on, or the message why not (it is then waited for).
    void SwitchModemOn();

private:
    TfmQvr& window_;
    TfmModem& modem_;
    TModemKeeper& keeper_;
    std::function<void(const TIniFile&)> applyToLibrary_;
    TSpecModemForm* wizard_;
};

}  // namespace qvr
