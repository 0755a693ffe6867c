#pragma once
// What the volume-level and voice-equaliser dialogs share: one recording
// decoded into playback PCM in memory, Apply with its progress bar, Save
// back into the recording's own coding, and listening to the result.
//
// Apply lets the user interface run while it works. It is never re-entered,
// and a Save or a close asked for meanwhile waits until it has finished, so
// nothing half-processed is ever saved and the PCM is never freed under it.
// Closing with applied changes not yet saved (Close, the window's close
// button, Escape) asks whether to save them first.

#include <QBuffer>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QBoxLayout;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace qvr {

class TLevelDisplay;

class TPostProcessForm : public QDialog {
    Q_OBJECT
public:
    ~TPostProcessForm() override;

    // Loads `path` (StorageDir + CurrentFileName + ".wav"), draws it in the
    // level display and shows the dialog modally until it is closed. When
    // the recording cannot be decoded the dialog is not shown (the playback
    // engine has reported why).
    virtual void OpenForFile(const QString& path);

    virtual void FormShow();
    void FormHide();
    virtual void btnApplyClick() = 0;
    void btnSaveClick();
    void btnCloseClick();
    void tbPlay1Click();
    void tbStop1Click();
    void Timer1Timer();

    // An Apply is running.
    bool Applying() const { return applying_; }
    // The PCM holds an Apply that has not been saved.
    bool UnsavedChanges() const { return unsaved_; }

    QString EditedFile;
    // The recording as 8000 Hz 8-bit unsigned mono PCM, no header; owned
    // from OpenForFile until the dialog is hidden.
    std::unique_ptr<QBuffer> PcmStream;

    QPushButton* btnApply = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    QToolButton* tbPlay = nullptr;
    QToolButton* tbStop = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QTimer Timer1;  // watches the end of playback

    static constexpr int kDesignWidth = 257;
    static constexpr int kDesignHeight = 226;

protected:
    // `display` is the main window's level display (none in some tests).
    TPostProcessForm(const char* name, const QString& caption, TLevelDisplay* display, QWidget* parent);

    // Puts `body` on the left of the buttons and fixes the dialog's size:
    // the design size, or what its texts need in the desktop's font.
    void SetBody(QWidget* body);
    // Runs `work` over the PCM as Apply (see above); with `disableDialog`
    // only the progress bar changes meanwhile.
    void RunApply(const std::function<void(std::span<std::uint8_t> pcm)>& work, bool disableDialog);
    // Shows `percent` in the progress bar and lets the user interface run
    // when it moves.
    void ShowProgress(int percent);
    // The PCM's new picture in the level display.
    void DisplayPcm();
    TLevelDisplay* Display() const { return display_; }

    void done(int result) override;

private:
    TLevelDisplay* display_;
    bool applying_ = false;
    bool unsaved_ = false;
    bool saveWaiting_ = false;
    bool closeWaiting_ = false;
    int closeResult_ = Rejected;
};

}  // namespace qvr
