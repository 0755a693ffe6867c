#pragma once
// The main window's "Settings..." command: the modem's port closed and
// automatic recording off while the settings dialog is shown, then the
// settings applied again.

#include <QObject>

namespace qvr {

class TfmInitQVR;
class TfmModem;
class TfmQvr;
class TSettingsDialog;

class TSettingsCommand : public QObject {
    Q_OBJECT
public:
    TSettingsCommand(TfmQvr& window, TfmModem& modem, TSettingsDialog& dialog, TfmInitQVR& init);

    void Settings1Click();

private:
    TfmQvr& window_;
    TfmModem& modem_;
    TSettingsDialog& dialog_;
    TfmInitQVR& init_;
};

// The main window's level display and its panel in the background colour
// of the settings.
void PaintLevelPanel(TfmQvr& window);

}  // namespace qvr
