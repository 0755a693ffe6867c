#pragma once
// The settings dialog "Settings": the live settings (TfmSettings) shown on
// seven pages and edited in place, every control writing its value straight
// into them. OK writes them to qvr.ini, Cancel loads them back from it.
// "Find modems" runs discovery and the initialisation wizard again.

#include "app/settings/SettingsRules.h"
#include "audio/WaveFormat.h"
#include "profile/CompressionRec.h"
#include "settings/LiveValues.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qvr {

class TfmModem;
class TfmSettings;
class TRetentionPage;
class TSpecModemForm;

// "Find modems" needs the modem's port to itself: what the dialog asks of
// whoever keeps the modem on.
class TModemPortLender {
public:
    virtual ~TModemPortLender() = default;
    virtual bool CallBeingRecorded() const = 0;
    virtual bool CallRinging() const = 0;
    // The port is closed, and nothing reopens it until it is taken back.
    virtual void LendPort() = 0;
    // The search is over: the modem it set up is switched on.
    virtual void TakePortBack() = 0;
};

class TSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `wizard` finds and sets up modems for "Find modems" (none: the button
    // finds nothing).
    TSettingsDialog(TfmSettings& settings, TfmModem& modem, TSpecModemForm* wizard, QWidget* parent = nullptr);

    // FormShow, then modal through the prompts; Accepted after OK.
    int Execute();

    void FormShow();
    void FillCodingList();
    void EnableGainSliders();
    void EnableAutoRecordGroup();
    void tsParametersShow();
    void tsStorageShow();
    void BtnOkClick();
    void BtnCancelClick();
    void BtnChooseClick();
    void FontsBtnClick();
    void BtnBackColorClick();
    void BtnTraceColorClick();
    void cbExtPlayerClick();
    void Button2Click();
    void btnFindModemsClick();
    void sbWavDirClick();

    // Lends the port to "Find modems" (none: the engine's port is closed
    // and left closed).
    TModemPortLender* PortLender = nullptr;

    // The rows of Compressions.d, in the order of cbVsm's lines.
    const std::vector<TCompressionRec>& Rows() const { return rows_; }
    // A font was picked since the dialog was shown.
    bool FontChanged = false;
    // The storage folder when the dialog opened: on OK with another one its
    // recordings are offered a move.
    QString StorageAtShow;

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsModem = nullptr;
    QWidget* tsParameters = nullptr;
    QWidget* tsMediaPlayer = nullptr;
    QWidget* tsMonitor = nullptr;
    QWidget* tsAutoRecord = nullptr;
    QWidget* tsStorage = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    // "General"
    QLabel* lbFormat = nullptr;
    QPushButton* BtnChoose = nullptr;
    QLabel* lbFonts = nullptr;
    QPushButton* FontsBtn = nullptr;
    QCheckBox* cbStartup = nullptr;
    QLabel* lbStartupFolder = nullptr;  // the program folder that starts at log-on
    QCheckBox* cbCallerID = nullptr;
    QCheckBox* cbNotices = nullptr;  // "Show calls and recordings as desktop notifications"
    // "Modem"
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* btnFindModems = nullptr;
    QSpinBox* seTimeOut = nullptr;
    QComboBox* cbVsm = nullptr;
    QComboBox* cbBaudrate = nullptr;
    QComboBox* cbFlowCntr = nullptr;
    // "Parameters": the sliders carry their label interval as the property
    // "labelInterval" (their value labels are off: only the ticks show it).
    QSlider* SpkVolTr = nullptr;
    QSlider* RecGainTr = nullptr;
    // "Media player"
    QCheckBox* cbExtPlayer = nullptr;
    QLineEdit* edExtPlayer = nullptr;
    QPushButton* Button2 = nullptr;
    // "Monitor"
    QCheckBox* cbPlay = nullptr;
    QCheckBox* cbRecord = nullptr;
    QComboBox* cbxPoints = nullptr;
    QFrame* Shape3 = nullptr;
    QFrame* Shape4 = nullptr;
    QPushButton* BtnBackColor = nullptr;
    QPushButton* BtnTraceColor = nullptr;
    // "Auto record"
    QCheckBox* cbAutoMode = nullptr;
    QGroupBox* gbConditions = nullptr;
    QSpinBox* seDiscTime = nullptr;
    QCheckBox* cbRejectCall = nullptr;
    QSpinBox* seRejectRings = nullptr;
    // "Storage"
    QLineEdit* edWavdir = nullptr;
    QToolButton* sbWavDir = nullptr;
    QLabel* Label18 = nullptr;
    QProgressBar* OvcMeter1 = nullptr;
    // Retention, below the storage folder it keeps in bounds.
    TRetentionPage* tsRetention = nullptr;

public slots:
    // Escape and the window's close button: as Cancel, also once "Find
    // modems" has rewritten the profile (what it wrote stays).
    void reject() override;

private:
    QWidget* BuildGeneral();
    QWidget* BuildModem();
    QWidget* BuildParameters();
    QWidget* BuildMediaPlayer();
    QWidget* BuildMonitor();
    QWidget* BuildAutoRecord();
    QWidget* BuildStorage();
    void ConnectToSettings();
    // Every control shows the live settings' value.
    void ShowSettings();
    void ShowModemLabels();
    // A gain slider's range and position from the profile, mended into the
    // modem's range.
    void ShowGain(TRangeValue& value, const QString& key, const QString& minKey, const QString& maxKey);
    // "Enable caller ID": available when the modem has caller ID, checked as the user chose.
    void ReadCallerIdChoice();
    void SetGainRange(QSlider* slider, TRangeValue& value, const QString& minKey, const QString& maxKey);
    void ChooseShapeColor(int& number);
    void ShowStartupFolder();
    // Refusal of the chosen coding when no codec format records it, with
    // what the user may choose instead; empty when it can be recorded.
    QString CodingRefusal(int row) const;

    TfmSettings& settings_;
    TfmModem& modem_;
    TSpecModemForm* wizard_;
    std::vector<TCompressionRec> rows_;
    // A recording format chosen in this showing: it takes effect at OK.
    std::optional<TdeWaveFormat> chosenFormat_;
};

}  // namespace qvr
