#pragma once
// The modem initialisation wizard's window "Modem initialization": the list
// of modems discovery found, a gauge for the voice tests and OK, which sets
// the selected modem up.

#include "setup/ModemWizard.h"

#include <QDialog>

class QListWidget;
class QProgressBar;
class QPushButton;

namespace qvr {

class TModemDiscovery;

class TSpecModemForm final : public QDialog, public TWizardView {
    Q_OBJECT
public:
    TSpecModemForm(TModemDiscovery& discovery, TModemWizard& wizard, QWidget* parent = nullptr);
    ~TSpecModemForm() override;

    // Discovery into the list (the OK button and the list enabled again).
    void FindModems();
    int FoundCount() const;
    // The message of a search that found nothing, with where it looked.
    QString NoModemMessage() const;
    // The last OK stored a new modem profile (one that cannot record does
    // not replace one that can).
    bool Replaced() const;
    // FormShow, then modal: with no modem found it says so and closes at once.
    int Execute();
    // Sets up the selected modem; the window closes unless the port could
    // not be opened.
    void btnOkClick();

    QListWidget* lboxModems = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPushButton* btnOk = nullptr;

    void SetBusy(bool busy) override;
    void ShowGauge(bool visible) override;
    void SetGauge(int percent) override;

public slots:
    void reject() override;

private:
    bool FormShow();

    TModemDiscovery& discovery_;
    TModemWizard& wizard_;
    bool busy_ = false;
};

}  // namespace qvr
