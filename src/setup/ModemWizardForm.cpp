/*
 * The wizard dialog ties discovery to the wizard. FindModems fills the list from a discovery run,
 * and Execute shows the dialog modally only when something was found. OK hands the selected row,
 * counted from 1, to TModemWizard::Confirm, with this window serving as its view for the busy
 * state and the gauge. The destructor clears the view pointer so the wizard is not left pointing
 * at a destroyed window.
 */
#include "setup/ModemWizardForm.h"

#include "platform/Prompts.h"
#include "profile/ProgramState.h"
#include "setup/ModemDiscovery.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qvr {

TSpecModemForm::TSpecModemForm(TModemDiscovery& discovery, TModemWizard& wizard, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      discovery_(discovery),
      wizard_(wizard)
{
    setObjectName(QStringLiteral("SpecModemForm"));
    setWindowTitle(QStringLiteral("Modem initialization"));
    auto* label = new QLabel(QStringLiteral("Modems"), this);
    lboxModems = new QListWidget(this);
    label->setBuddy(lboxModems);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    Gauge1 = new QProgressBar(panel);
    Gauge1->setRange(0, 100);
    Gauge1->setVisible(false);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(Gauge1);
    panel->setMinimumHeight(Gauge1->sizeHint().height() + 4);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TSpecModemForm::btnOkClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lboxModems, 1);
    layout->addWidget(panel);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    setMinimumSize(306, 190);
    // The list is as wide as its longest modem name.
    connect(lboxModems->model(), &QAbstractItemModel::rowsInserted, this, [this] {
        // Runs on every insertion: item text width plus both frame edges plus a scroll bar's
        // width, so a long list with a scroll bar does not clip names; the window then grows to
        // fit.
        const int scroll = lboxModems->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lboxModems);
        lboxModems->setMinimumWidth(lboxModems->sizeHintForColumn(0) + 2 * lboxModems->frameWidth() + scroll);
        setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
        if (isVisible()) resize(size().expandedTo(minimumSize()));
    });
}

TSpecModemForm::~TSpecModemForm()
{
    wizard_.View = nullptr;
}

void TSpecModemForm::FindModems()
{
    // Enables the controls again whatever an earlier Confirm left them as, before the list is
    // refilled.
    SetBusy(false);
    lboxModems->clear();
    discovery_.FindModems();
    lboxModems->addItems(discovery_.Items);
}

int TSpecModemForm::FoundCount() const
{
    return discovery_.FoundCount;
}

bool TSpecModemForm::Replaced() const
{
    return wizard_.Replaced;
}

QString TSpecModemForm::NoModemMessage() const
{
    return discovery_.NoModemMessage();
}

bool TSpecModemForm::FormShow()
{
    if (discovery_.FoundCount <= 0) {
        // Nothing found changes nothing: the profile in use stays.
        Prompts().ShowMessage(NoModemMessage());
        return false;
    }
    // Row 0 is entry 1, so OK confirms the first found modem unless another is picked.
    lboxModems->setCurrentRow(0);
    return true;
}

int TSpecModemForm::Execute()
{
    if (!FormShow()) return QDialog::Rejected;
    // Set before the modal loop so Confirm's busy and gauge calls reach this window.
    wizard_.View = this;
    return Prompts().ExecDialog(*this);
}

void TSpecModemForm::btnOkClick()
{
    // Rows map to entries 1 to FoundCount; with no selection currentRow is -1, giving 0, and the
    // dialog closes as rejected.
    const int index = lboxModems->currentRow() + 1;
    if (index == 0) {
        done(QDialog::Rejected);
        return;
    }
    wizard_.View = this;
    // StayOpen keeps the dialog up so another modem can be chosen.
    if (wizard_.Confirm(index) == TWizardOutcome::Closed) done(QDialog::Accepted);
}

void TSpecModemForm::SetBusy(bool busy)
{
    // busy_ also makes reject() do nothing, so Escape or the close button cannot end the dialog
    // during set-up.
    busy_ = busy;
    btnOk->setEnabled(!busy);
    lboxModems->setEnabled(!busy);
}

void TSpecModemForm::ShowGauge(bool visible)
{
    Gauge1->setVisible(visible);
}

void TSpecModemForm::SetGauge(int percent)
{
    Gauge1->setValue(percent);
}

void TSpecModemForm::reject()
{
    // No way out while the modem is being set up.
    if (!busy_) QDialog::reject();
}

}  // namespace qvr
