#pragma once
// What every start does once the windows and the engine exist: make sure a
// modem profile exists, load it, apply the stored settings to the main
// window, decide whether recording is possible, open the modem's port and
// arm automatic recording. ApplySettings runs again after the settings
// dialog has been closed.

#include <QObject>

#include <functional>

namespace qvr {

class TfmModem;
class TfmQvr;
class TIniFile;
class TSpecModemForm;

class TfmInitQVR : public QObject {
    Q_OBJECT
public:
    // `applyToLibrary` gives the list and the tree their font and column
    // widths from the configuration. `wizard` finds and sets up a modem when
    // the profile names no port.
    TfmInitQVR(TfmQvr& window, TfmModem& modem, std::function<void(const TIniFile&)> applyToLibrary,
               TSpecModemForm* wizard = nullptr);

    // EnsureModemProfile, a pause of 9 ticks, ApplySettings.
    void Run();
    void EnsureModemProfile();
    void ApplySettings();

private:
    TfmQvr& window_;
    TfmModem& modem_;
    std::function<void(const TIniFile&)> applyToLibrary_;
    TSpecModemForm* wizard_;
};

}  // namespace qvr
