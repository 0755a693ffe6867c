/*
 * Builds the controls that the post-processing dialogs share and runs their life cycle.
 * OpenForFile decodes the recording into the in-memory PcmStream, shows the dialog modally and
 * then tears down through FormHide. RunApply runs a subclass's work over the PCM bytes while
 * events keep being handled; applying_, saveWaiting_ and closeWaiting_ hold back Save and close
 * requests until the work ends. done asks about unsaved changes before any close, and Timer1 polls
 * the playback engine so it can release the Play button when playback stops.
 */
#include "postprocess/PostProcessForm.h"

#include "audio/display/LevelDisplay.h"
#include "audio/playback/PlaybackEngine.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace qvr {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // Not auto-default, so a focused button does not become the dialog's default button and take
    // Enter.
    button->setAutoDefault(false);
    return button;
}

QToolButton* MakeToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

}  // namespace

TPostProcessForm::TPostProcessForm(const char* name, const QString& caption, TLevelDisplay* display,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), display_(display)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    btnApply = MakeButton(this, "btnApply", QStringLiteral("Apply"));
    btnSave = MakeButton(this, "btnSave", QStringLiteral("Save"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Close"));
    tbPlay = MakeToolButton(this, "tbPlay", QStyle::SP_MediaPlay, QStringLiteral("Play"));
    tbPlay->setCheckable(true);
    tbStop = MakeToolButton(this, "tbStop", QStyle::SP_MediaStop, QStringLiteral("Stop"));
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);
    // Shown only during Apply; its room stays so that nothing moves.
    QSizePolicy keep = Gauge1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Gauge1->setSizePolicy(keep);
    Gauge1->hide();
    Timer1.setInterval(200);

    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnSave, &QPushButton::clicked, this, &TPostProcessForm::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TPostProcessForm::btnCloseClick);
    connect(tbPlay, &QToolButton::clicked, this, &TPostProcessForm::tbPlay1Click);
    connect(tbStop, &QToolButton::clicked, this, &TPostProcessForm::tbStop1Click);
    connect(&Timer1, &QTimer::timeout, this, &TPostProcessForm::Timer1Timer);
}

TPostProcessForm::~TPostProcessForm() = default;

void TPostProcessForm::SetBody(QWidget* body)
{
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnApply);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    buttons->addStretch(1);
    auto* player = new QHBoxLayout;
    player->addStretch(1);
    player->addWidget(tbPlay);
    player->addWidget(tbStop);
    buttons->addLayout(player);
    auto* top = new QHBoxLayout;
    top->addWidget(body, 1);
    top->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top, 1);
    column->addWidget(Gauge1);
    // The dialog never goes below the design size of 257 by 226, but it grows when its contents
    // need more room.
    setFixedSize(column->sizeHint().expandedTo(QSize(kDesignWidth, kDesignHeight)));
}

void TPostProcessForm::OpenForFile(const QString& path)
{
    EditedFile = path;
    unsaved_ = false;
    // A fresh buffer for each file, so nothing of a previous file remains; it is handed to
    // LoadPcm.
    PcmStream = std::make_unique<QBuffer>();
    PcmStream->open(QIODevice::ReadWrite);
    bool loaded = false;
    try {
        // Without a playback engine, loaded stays false and the dialog is not shown, just as when
        // decoding throws.
        if (fmAudio) {
            fmAudio->LoadPcm(EditedFile, *PcmStream);
            loaded = true;
        }
    } catch (const EACMError& e) {
        Prompts().ShowError(e.Message());
    }
    if (!loaded) {
        PcmStream.reset();
        return;
    }
    DisplayPcm();
    FormShow();
    // ExecDialog returns only once the dialog has closed; FormHide then stops playback and frees
    // the PCM.
    Prompts().ExecDialog(*this);
    FormHide();
}

void TPostProcessForm::FormShow()
{
    setEnabled(true);
    btnApply->setEnabled(true);
    btnSave->setEnabled(false);
    tbPlay->setChecked(false);
    Gauge1->hide();
    Gauge1->setValue(0);
}

void TPostProcessForm::FormHide()
{
    if (fmAudio && fmAudio->AudioOut.Active()) {
        tbPlay->setChecked(false);
        try {
            fmAudio->StopPlay();
        } catch (const std::exception&) {
            Prompts().ShowError(QStringLiteral("fmAudio.AudioClose"));
        }
    }
    // The dialog is closed only when it is still showing; QDialog::done is called directly, so no
    // save question is asked here.
    if (isVisible()) QDialog::done(Rejected);
    Timer1.stop();
    tbPlay->setChecked(false);
    if (display_) display_->ClearDisplay();
    PcmStream.reset();
    unsaved_ = false;
}

void TPostProcessForm::RunApply(const std::function<void(std::span<std::uint8_t> pcm)>& work, bool disableDialog)
{
    if (applying_ || !PcmStream) return;
    applying_ = true;
    // Waiting events are handled before the work starts; applying_ is already set, so an Apply
    // click that arrives now returns at once.
    QCoreApplication::processEvents();
    if (disableDialog) setEnabled(false);
    Gauge1->setValue(0);
    Gauge1->show();
    QByteArray& pcm = PcmStream->buffer();
    // The work edits the buffer's bytes in place; the span covers the whole PCM.
    work(std::span(reinterpret_cast<std::uint8_t*>(pcm.data()), static_cast<std::size_t>(pcm.size())));
    unsaved_ = true;
    Gauge1->hide();
    Gauge1->setValue(0);
    DisplayPcm();
    if (disableDialog) {
        QCoreApplication::processEvents();
        setEnabled(true);
    }
    btnSave->setEnabled(true);
    applying_ = false;
    // What was asked for meanwhile, in order: the finished result is saved,
    // then the dialog closes (asking first when it was not saved).
    if (std::exchange(saveWaiting_, false)) btnSaveClick();
    if (std::exchange(closeWaiting_, false)) done(closeResult_);
}

void TPostProcessForm::ShowProgress(int percent)
{
    // The user interface runs only when the shown percent changes, so repeated calls at the same
    // value cost nothing.
    if (percent == Gauge1->value()) return;
    Gauge1->setValue(percent);
    QCoreApplication::processEvents();
}

void TPostProcessForm::DisplayPcm()
{
    if (display_ && PcmStream) display_->DisplayStream(PcmStream->buffer());
}

void TPostProcessForm::btnSaveClick()
{
    if (applying_) {
        saveWaiting_ = true;
        return;
    }
    if (!PcmStream) return;
    // Without a playback engine this falls through to the error message below.
    if (fmAudio && fmAudio->SavePcm(EditedFile, *PcmStream)) {
        btnSave->setEnabled(false);
        unsaved_ = false;
        return;
    }
    Prompts().ShowError(QStringLiteral("Error was created during ") + EditedFile +
                        QStringLiteral(" file saving\nThe recording is as it was. Check that its folder can be "
                                       "written to and that the disk has room, then save again."));
}

void TPostProcessForm::btnCloseClick()
{
    // reject goes through done, so Close asks about unsaved changes just as the window's close
    // button does.
    reject();
}

void TPostProcessForm::done(int result)
{
    // While Apply runs, the close is remembered along with its result, and RunApply carries it out
    // once the work ends.
    if (applying_) {
        closeWaiting_ = true;
        closeResult_ = result;
        return;
    }
    if (unsaved_) {
        switch (Prompts().AskSaveChanges(QStringLiteral("Save the changes to %1?").arg(EditedFile))) {
        case TPromptButton::Save:
            btnSaveClick();
            if (unsaved_) return;  // the save failed and said so: the changes stay here
            break;
        case TPromptButton::Discard: break;
        // Any other answer cancels the close, and the dialog stays open.
        default: return;
        }
    }
    QDialog::done(result);
}

void TPostProcessForm::tbPlay1Click()
{
    // Play stays checked even when clicked again; Timer1Timer or FormHide unchecks it.
    tbPlay->setChecked(true);
    if (!PcmStream || !fmAudio) return;
    // Timer1 checks every 200 ms whether the output is still active.
    Timer1.start();
    fmAudio->StartPlay(*PcmStream);
}

void TPostProcessForm::tbStop1Click()
{
    // Closing the output ends playback; the next timer tick sees it inactive and releases Play.
    if (fmAudio) fmAudio->AudioOut.Close();
}

void TPostProcessForm::Timer1Timer()
{
    if (fmAudio && fmAudio->AudioOut.Active()) return;
    Timer1.stop();
    tbPlay->setChecked(false);
}

}  // namespace qvr
