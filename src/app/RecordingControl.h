#pragma once
// The main window's side of recording: Record puts the modem into voice
// mode, creates the recording file and starts reception; Stop finishes the
// file, enters it in the catalogue, gives it its name and re-arms the
// modem. Also the recovery after a failed start, and the recording clock.

#include "library/catalogue/RecordingEntry.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace qvr {

class TdeRIFFAudioWriter;
class TfmModem;
class TfmQvr;

class TRecordingControl : public QObject {
    Q_OBJECT
public:
    TRecordingControl(TfmQvr& window, TfmModem& modem);
    ~TRecordingControl() override;

    void acRecordExecute();
    void acStopExecute();
    // False with the message to show in `failure`.
    bool CreateRecordingFile(QString& failure);
    bool StartVoiceReceive();
    void RecoverModem();
    void RestoreIdleControls();

    // A "Recorded.wav" that holds audio (a recording cut off by a crash or
    // a power loss) is entered in the catalogue under its own name instead
    // of being overwritten. Run at start-up and before every recording.
    void RecoverInterruptedRecording();

    // The recording clock: every 100 ms; once a second it shows the time
    // since RecordStart in status panel 0 and brings the file's header up
    // to date, so a cut-off recording stays a valid file.
    void Timer2Timer();

    QDateTime RecordStart;
    QString TempRecordingPath;
    // The folder of the recording in progress: the storage folder, or the
    // fallback folder while the storage folder cannot take recordings.
    QString RecordingFolder;
    qint64 DurationSec = 0;
    int RecordTicks = 0;
    QTimer Timer2;

    // Runs between the steps of entering a recording (tests stand in a kill).
    std::function<void(TRecordingEntry::TStep)> AfterEntryStep;
    // Entries the catalogue refused are tried again this often, and before
    // every recording.
    QTimer pendingRetry_;

    static constexpr int kClockMs = 100;
    static constexpr int kRetryMs = 30000;
    static const QString kTempName;    // "Recorded.wav"
    static const QString kCallerName;  // the caller ID of the recording in progress, beside it

signals:
    // A recording stopped and entered in the catalogue as `recordingId`,
    // `seconds` long, with `comment` (the caller as its row keeps it).
    void RecordingEntered(const QString& recordingId, qint64 seconds, const QString& comment);

private:
    bool SetUpVoice();
    int SendWithRetry(const QString& command, const QString& caption, const QString& expected);
    void FreeWriter();
    void ShowError(const QString& text);
    // The file refused audio: logged, the recording stopped and kept, one message.
    void WriteFailed(const QString& reason);
    // After a refused write: false when the file holds no audio to keep.
    bool KeepWrittenAudio();
    void KeepCallerText(const QString& callerText);
    // At start-up: a caller kept by a run that ended while the phone rang
    // goes to the engine for the call still ringing.
    void ResumeRingingCaller();
    // Opens "Recorded.wav" in `folder` as the recording's file; false with
    // the reason when the folder cannot take it.
    bool OpenTempFile(const QString& folder, QString& reason);
    // Adds the row for a finished file and gives the file its name; false
    // when the catalogue refused it for now (the entry stays pending).
    bool Catalogue(const QString& file, const QDateTime& start, qint64 seconds, const QString& comment);

    TfmQvr& window_;
    TfmModem& modem_;
    std::unique_ptr<QFile> RecordingStream;
    std::unique_ptr<TdeRIFFAudioWriter> writer_;
    bool stopping_ = false;
    bool usingFallback_ = false;
    bool pendingShown_ = false;
    QSet<QString> shownErrors_;
};

}  // namespace qvr
