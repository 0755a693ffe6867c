#include "app/RecordingControl.h"

#include "audio/RiffAudioWriter.h"
#include "audio/WavRepair.h"
#include "audio/display/LevelDisplay.h"
#include "engine/ModemEngine.h"
#include "engine/serial/TickWait.h"
#include "library/catalogue/Catalogue.h"
#include "library/catalogue/RecordingEntry.h"
#include "library/catalogue/RecordingNames.h"
#include "log/Monitor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "profile/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/WholeFile.h"
#include "settings/SettingsStore.h"
#include "settings/StorageFolders.h"
#include "settings/config/IniFile.h"
#include "settings/IniKeys.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace qvr {

const QString TRecordingControl::kTempName = QStringLiteral("Recorded.wav");
const QString TRecordingControl::kCallerName = QStringLiteral("Recorded.caller");

namespace {

// Seconds of audio, rounded to nearest, halves to even.
qint64 Seconds(std::int64_t bytes, std::uint32_t bytesPerSecond)
{
    if (bytesPerSecond == 0) return 0;
    return static_cast<qint64>(std::nearbyint(static_cast<double>(bytes) / bytesPerSecond));
}

QString ClockText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

TRecordingControl::TRecordingControl(TfmQvr& window, TfmModem& modem) : QObject(&window), window_(window), modem_(modem)
{
    TMainActions& a = window_.Actions;
    TfmQvr::MarkImplemented({a.Record1, a.TrayRecord, window_.RecSb1, a.Stop1, a.TrayStop, window_.StopSb1});
    for (QAction* record : {a.Record1, a.TrayRecord}) connect(record, &QAction::triggered, this, &TRecordingControl::acRecordExecute);
    connect(window_.RecSb1, &QToolButton::clicked, this, &TRecordingControl::acRecordExecute);
    for (QAction* stop : {a.Stop1, a.TrayStop}) connect(stop, &QAction::triggered, this, &TRecordingControl::acStopExecute);
    connect(window_.StopSb1, &QToolButton::clicked, this, &TRecordingControl::acStopExecute);
    window_.SetRecordEnabled(true);
    for (QObject* c : std::initializer_list<QObject*>{a.Stop1, a.TrayStop, window_.StopSb1})
        TfmQvr::SetControlEnabled(c, true);

    Timer2.setInterval(kClockMs);
    connect(&Timer2, &QTimer::timeout, this, &TRecordingControl::Timer2Timer);
    pendingRetry_.setInterval(kRetryMs);
    connect(&pendingRetry_, &QTimer::timeout, this, [this] {
        if (writer_ || stopping_) return;
        RecoverInterruptedRecording();
        if (::qvr::Catalogue) ::qvr::Catalogue->RunDataChange();
    });

    window_.Hooks.StopAction = [this] { acStopExecute(); };
    window_.Hooks.RecordAction = [this] { acRecordExecute(); };
    window_.Hooks.TakeRecordRequest = [this] {
        if (fmSettings->cbAutoMode) return modem_.TakeStartRequest();
        // A caller chosen to be recorded is, with automatic recording off too.
        return modem_.TakeChosenStartRequest();
    };
    modem_.StopAction = [this] { acStopExecute(); };
    // Said inside the port's handler: the recording ends once it returns.
    connect(&modem_, &TfmModem::RecordingWriteFailed, this, &TRecordingControl::WriteFailed, Qt::QueuedConnection);
    modem_.DisplayData = [this](const TDisp& block) { window_.pBox->DisplayData(block); };
    // The device going away during a call ends the recording: what was
    // received is kept and catalogued.
    connect(&modem_, &TfmModem::PortFailed, this, [this] {
        if (modem_.Receiving && window_.RecSb1->isChecked())
            QMetaObject::invokeMethod(this, &TRecordingControl::acStopExecute, Qt::QueuedConnection);
    });
    // The caller is on disk from the moment it arrives: a run that ends
    // while the phone rings leaves it to the next.
    connect(&modem_, &TfmModem::CallerIdShown, this, [this] {
        if (!writer_) KeepCallerText(modem_.CallerText);
    });
    ResumeRingingCaller();
}

void TRecordingControl::ResumeRingingCaller()
{
    // Beside a recording, the caller is that recording's and is entered
    // with it; alone, it may be that of a call still ringing.
    const QString callerFile = StorageDir() + kCallerName;
    QFile caller(callerFile);
    if (!caller.open(QIODevice::ReadOnly)) return;
    const QString file = StorageDir() + kTempName;
    if (QFile::exists(file) && RepairWavSizes(file).AudioBytes > 0) return;
    const qint64 age = QFileInfo(callerFile).lastModified().msecsTo(QDateTime::currentDateTime());
    modem_.ResumeCallerId(QString::fromUtf8(caller.readAll()), std::max<qint64>(0, age));
}

TRecordingControl::~TRecordingControl()
{
    FreeWriter();
    window_.Hooks.StopAction = nullptr;
    window_.Hooks.RecordAction = nullptr;
    window_.Hooks.TakeRecordRequest = nullptr;
    modem_.StopAction = nullptr;
    modem_.DisplayData = nullptr;
}

void TRecordingControl::ShowError(const QString& text)
{
    // Calls go on being recorded while a box is up: the same message is not
    // stacked on it again.
    if (shownErrors_.contains(text)) return;
    shownErrors_.insert(text);
    Prompts().ShowError(text);
    shownErrors_.remove(text);
}

// --- Record ------------------------------------------------------------------

void TRecordingControl::acRecordExecute()
{
    // Stop is finishing the last recording: its file and its port are not
    // free yet.
    if (stopping_) return;
    if (modem_.Receiving) {
        window_.RecSb1->setChecked(true);
        return;
    }
    if (::qvr::Catalogue) ::qvr::Catalogue->GridEventsEnabled = false;
    Log(QStringLiteral("-- Recording started"));
    window_.RecSb1->setChecked(true);
    if (fmSettings->cbAutoMode) modem_.DisableAutoRecord();
    window_.SetRecordEnabled(false);
    const TMainActions& a = window_.Actions;
    for (QObject* c : std::initializer_list<QObject*>{window_.Playsb1, window_.PauseSb1, window_.PrevSb1, window_.NextSb1,
                                                       a.Play1, a.TrayPlay, a.Pause1, window_.StopSb1, a.Stop1, a.TrayStop,
                                                       a.mnLevel, a.mnEqualizer, a.Settings1, a.Modem1, a.TrayModemOn,
                                                       a.TrayModemOff, a.Diagnostics})
        TfmQvr::SetControlEnabled(c, false);

    // Every failure below gives the line back before its message: a box
    // left open must not keep the next calls from being recorded.
    QString failure;
    if (!CreateRecordingFile(failure)) {
        RestoreIdleControls();
        // Nothing was sent: the modem still watches the line, and so must we.
        if (fmSettings->cbAutoMode) modem_.EnableAutoRecord();
        ShowError(failure);
        return;
    }
    if (!modem_.PortOpen && !modem_.OpenPort(ModemParams.Port, true)) {
        RestoreIdleControls();
        FreeWriter();
        ShowError(QStringLiteral("Error opening com port %1").arg(ModemParams.Port));
        return;
    }
    if (!SetUpVoice()) return;
    try {
        if (!StartVoiceReceive()) {
            RecoverModem();
            modem_.InitModem();
            ShowError(QStringLiteral("Error Receiving data.."));
            return;
        }
    } catch (const std::exception& e) {
        // The converters could not be set up: the modem is already sending
        // voice, so leave voice mode before the usual recovery.
        Timer2.stop();
        modem_.EndReception();
        modem_.ClosePort();
        RecoverModem();
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    for (QObject* c : std::initializer_list<QObject*>{window_.StopSb1, a.Stop1, a.TrayStop}) TfmQvr::SetControlEnabled(c, true);
    if (::qvr::Catalogue) ::qvr::Catalogue->SelectedIds.Clear();
    window_.TrayIcon->SetIconList(TTrayIcon::TIconList::Animation);
    window_.TrayIcon->SetCycling(true);
}

int TRecordingControl::SendWithRetry(const QString& command, const QString& caption, const QString& expected)
{
    const int result = modem_.SendCommand(command, caption, expected);
    return result == crOk ? result : modem_.SendCommand(command, caption, expected);
}

bool TRecordingControl::SetUpVoice()
{
    const TModemParams& p = ModemParams;
    const auto fail = [this](const QString& message) {
        RecoverModem();
        ShowError(message);
        return false;
    };
    if (window_.RedirectionEnabled &&
        modem_.SendCommand(QStringLiteral("at+fclass=12"), QStringLiteral("Setting modem in voice mode.."),
                           QStringLiteral("OK")) != crOk) {
        window_.RedirectionEnabled = false;
        return fail(QStringLiteral("Error Setting modem in voice mode.."));
    }
    if (SendWithRetry(p.VoiceMode, QStringLiteral("Setting modem in voice mode.."), QStringLiteral("OK")) != crOk)
        return fail(QStringLiteral("Error Setting modem in voice mode.."));
    // The four characters after the "=" say whether the modem takes a gain.
    if (p.RecGain.mid(p.RecGain.indexOf(QLatin1Char('=')) + 1, 4) != QLatin1String("none") &&
        SendWithRetry(p.RecGain, p.RecGain, QStringLiteral("OK")) != crOk)
        return fail(QStringLiteral("Error setting Rec gain.."));
    if (!IsRefused(p.SilenceTimer)) modem_.SendCommand(p.SilenceTimer, p.SilenceTimer, QStringLiteral("OK"));
    if (IsRefused(p.VoiceCompression)) return fail(QStringLiteral("Voice compression codec can not be recognized"));
    if (SendWithRetry(p.VoiceCompression, p.VoiceCompression, QStringLiteral("OK")) != crOk)
        return fail(QStringLiteral("Error setting voice compession.."));
    int result = modem_.SendCommand(p.UseLine, p.UseLine, p.UseLineRes);
    if (result == crTimeOut) result = modem_.SendCommand(p.UseLine, p.UseLine, p.UseLineRes) == crOk ? crOk : crError;
    if (result == crError) {
        modem_.ClosePort();
        return fail(QStringLiteral("Error setting line.."));
    }
    return true;
}

bool TRecordingControl::CreateRecordingFile(QString& failure)
{
    // A writer still held would update its header through a file closed
    // under it.
    FreeWriter();
    RecoverInterruptedRecording();
    if (!IniFile->SectionExists(ini::kModemCompression) && !QFile::exists(QStringLiteral("ModemCompression.cpn"))) {
        failure = QStringLiteral("None Codec found to match modem compression");
        return false;
    }
    // The storage folder gone or refusing (a disk unplugged, a network
    // folder away): the call goes to the fallback folder instead of being lost.
    const QString storage = StorageDir();
    QString reason;
    if (OpenTempFile(storage, reason)) {
        if (usingFallback_) Log(QStringLiteral("Recordings go to the storage folder %1 again").arg(storage));
        usingFallback_ = false;
    } else {
        const QString fallback = FallbackStorageDir();
        QString fallbackReason;
        if (!OpenTempFile(fallback, fallbackReason)) {
            failure = QStringLiteral("Unable to create %1").arg(storage + kTempName);
            Log(failure + QStringLiteral(": ") + reason + QStringLiteral("; and in ") + fallback +
                QStringLiteral(": ") + fallbackReason);
            failure += QLatin1Char('\n') + reason;
            return false;
        }
        if (!usingFallback_) {
            usingFallback_ = true;
            Log(QStringLiteral("Unable to create %1 (%2): recording into %3")
                    .arg(storage + kTempName, reason, fallback));
            Prompts().ShowNotice(
                QStringLiteral("Unable to create %1\n%2. Calls are recorded into %3 and kept in the catalogue "
                               "meanwhile. Reconnect the storage folder, or choose another one in Settings, "
                               "\"Storage\".")
                    .arg(storage + kTempName, reason, fallback), TNoticeKind::Information);
        }
    }
    KeepCallerText(fmSettings->cbCallerID ? modem_.CallerText : QString());
    writer_ = std::make_unique<TdeRIFFAudioWriter>(*RecordingStream);
    QByteArray block;
    IniFile->ReadBinaryStream(ini::kFileCompression, ini::format::kBin, block);
    TdeWaveFormat format;
    format.LoadFromBytes(block);
    writer_->SetFormat(format);
    WavWriter = writer_.get();
    return true;
}

bool TRecordingControl::OpenTempFile(const QString& folder, QString& reason)
{
    const QFileInfo dir(folder);
    if (!dir.isDir() && !QDir().mkpath(folder)) {
        reason = dir.exists() ? QStringLiteral("it is not a folder") : QStringLiteral("the folder can not be made");
        return false;
    }
    // An earlier recording that could not be entered yet is never overwritten.
    if (const TWavRepair wav = RepairWavSizes(folder + kTempName); wav.Valid && wav.AudioBytes > 0) {
        reason = QStringLiteral("an earlier recording there waits to be entered in the catalogue");
        return false;
    }
    auto file = std::make_unique<QFile>(folder + kTempName);
    // Unbuffered: a write the disk refuses fails at once, with its reason,
    // and what the writer counts is what the file holds.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        reason = file->errorString();
        return false;
    }
    RecordingFolder = folder;
    TempRecordingPath = folder + kTempName;
    RecordingStream = std::move(file);
    return true;
}

bool TRecordingControl::StartVoiceReceive()
{
    if (!modem_.SendCommandNoWait(QStringLiteral("at+vrx"), QStringLiteral("Receiving data..."))) return false;
    modem_.BeginReception();
    RecordStart = qvr::Clock().Now();
    RecordTicks = 0;
    Timer2.start();
    return true;
}

void TRecordingControl::RestoreIdleControls()
{
    window_.RecSb1->setChecked(false);
    window_.SetRecordEnabled(true);
    const TMainActions& a = window_.Actions;
    for (QObject* c : std::initializer_list<QObject*>{window_.Playsb1, window_.PauseSb1, a.Play1, a.TrayPlay, a.Pause1,
                                                       window_.StopSb1, a.Stop1, a.TrayStop, a.mnLevel, a.mnEqualizer,
                                                       a.Settings1, a.Modem1, a.TrayModemOn, a.TrayModemOff,
                                                       a.Diagnostics})
        TfmQvr::SetControlEnabled(c, true);
    for (QObject* c : std::initializer_list<QObject*>{window_.PrevSb1, window_.NextSb1}) TfmQvr::SetControlEnabled(c, false);
}

void TRecordingControl::FreeWriter()
{
    if (WavWriter == writer_.get()) WavWriter = nullptr;
    writer_.reset();  // completes the header
    if (RecordingStream) RecordingStream->close();
    RecordingStream.reset();
}

void TRecordingControl::RecoverModem()
{
    RestoreIdleControls();
    FreeWriter();
    if (modem_.OpenPort(ModemParams.Port, true)) {
        modem_.InitModem();
        if (fmSettings->cbAutoMode) modem_.EnableAutoRecord();
        else modem_.DisableAutoRecord();
        return;
    }
    ShowError(modem_.OpenErrorMessage(ModemParams.Port));
    window_.SetRecordEnabled(false);
}

// --- Stop --------------------------------------------------------------------

void TRecordingControl::acStopExecute()
{
    if (window_.RecSb1->isChecked() && writer_ && !stopping_) {
        // Record waits until the port is back: a recording begun inside
        // this Stop would outlive it.
        stopping_ = true;
        const auto stopped = qScopeGuard([this] { stopping_ = false; });
        window_.SetRecordEnabled(false);
        Log(QStringLiteral("-- Recording stopped"));
        window_.pBox->ClearDisplay();
        window_.TrayIcon->SetIconList(TTrayIcon::TIconList::Static);
        window_.TrayIcon->SetCycling(false);
        window_.TrayIcon->SetIconIndex(0);

        modem_.DisarmAutoDisconnect();
        modem_.EndReception();
        Timer2.stop();
        modem_.ClosePort();

        DurationSec = Seconds(writer_->BytesWritten(), writer_->Format().AvgBytesPerSec());
        const QString comment = fmSettings->cbCallerID ? modem_.CallerText : QString();
        FreeWriter();
        if (KeepWrittenAudio()) Catalogue(TempRecordingPath, RecordStart, DurationSec, comment);
        else QFile::remove(RecordingFolder + kCallerName);
        if (::qvr::Catalogue) ::qvr::Catalogue->GridEventsEnabled = true;

        DelayTicks(9);
        const bool reopened = modem_.OpenPort(ModemParams.Port, true);
        if (reopened) {
            if (fmSettings->cbAutoMode) modem_.EnableAutoRecord();
            else modem_.DisableAutoRecord();
        }
        if (::qvr::Catalogue) ::qvr::Catalogue->RunDataChange();
        // Without the port (the device went away) the window still returns
        // to its idle state, as with the modem off: only Record waits.
        window_.RecSb1->setChecked(false);
        const TMainActions& a = window_.Actions;
        for (QObject* c : std::initializer_list<QObject*>{a.mnLevel, a.mnEqualizer, a.Settings1, a.Modem1,
                                                           a.TrayModemOn, a.TrayModemOff, a.Diagnostics})
            TfmQvr::SetControlEnabled(c, true);
        window_.TrackBar1->setEnabled(false);
        window_.SetRecordEnabled(reopened);
        stopping_ = false;  // before a message that waits for the user
        if (!reopened) ShowError(modem_.OpenErrorMessage(ModemParams.Port));
    }
    if (window_.Hooks.StopPlayback) window_.Hooks.StopPlayback();
    if (!VoiceFeatures) window_.SetRecordEnabled(false);
}

bool TRecordingControl::KeepWrittenAudio()
{
    if (!modem_.WriteFailed) return true;
    // The disk refused part of the audio: the header describes the whole
    // blocks that reached it, or the file goes when none did.
    const TWavRepair wav = RepairWavSizes(TempRecordingPath);
    if (wav.Valid && wav.AudioBytes > 0) {
        DurationSec = Seconds(wav.AudioBytes, wav.Format.AvgBytesPerSec());
        return true;
    }
    QFile::remove(TempRecordingPath);
    Log(QStringLiteral("Nothing of the recording reached %1").arg(TempRecordingPath));
    return false;
}

void TRecordingControl::WriteFailed(const QString& reason)
{
    const QString failure = QStringLiteral("Unable to write %1").arg(TempRecordingPath);
    Log(failure + QStringLiteral(": ") + reason);
    // The line is released and the call catalogued before the box waits.
    if (window_.RecSb1->isChecked() && writer_) acStopExecute();
    ShowError(failure + QLatin1Char('\n') + reason + QStringLiteral(". The recording was stopped; what fit is kept."));
}

void TRecordingControl::KeepCallerText(const QString& callerText)
{
    // Beside the recording until it is catalogued: a recording cut off by a
    // crash is entered with its caller. While the phone rings it lies in the
    // storage folder; once recording, in whichever folder took the call.
    const QString folder = RecordingStream ? RecordingFolder : StorageDir();
    QDir().mkpath(folder);
    if (QString error; !ReplaceWholeFile(folder + kCallerName, callerText.toUtf8(), &error))
        Log(QStringLiteral("Unable to keep the caller ID beside %1: %2").arg(folder + kTempName, error));
}

bool TRecordingControl::Catalogue(const QString& file, const QDateTime& start, qint64 seconds, const QString& comment)
{
    TCatalogue* catalogue = ::qvr::Catalogue;
    if (!catalogue) return false;
    TRecordingRow row;
    row.Start = start;
    row.Seconds = seconds;
    row.Comment = comment;
    row.FolderId = catalogue->CurrentFolderId();
    TRecordingEntry entry(*catalogue);
    entry.AfterStep = AfterEntryStep;
    QString error;
    const bool entered = entry.Enter(file, row, StorageDirs(), &error);
    // The journal keeps the caller from here on; without it the file beside
    // the recording still does.
    if (entered || TRecordingEntry::Pending(QFileInfo(file).path()))
        QFile::remove(QFileInfo(file).path() + QLatin1Char('/') + kCallerName);
    if (entered) {
        pendingShown_ = false;
        return true;
    }
    // The line is never held up by the catalogue: the call is entered as
    // soon as the catalogue takes it (a full disk freed, for one).
    Log(QStringLiteral("The recording %1 is not entered yet: %2").arg(file, error));
    pendingRetry_.start();
    if (!pendingShown_) {
        pendingShown_ = true;
        Prompts().ShowNotice(QStringLiteral("The recording %1 is not in the catalogue yet\n%2. It is kept and "
                                            "entered as soon as the catalogue can take it; make room on the disk "
                                            "of %3.")
                                 .arg(file, error, AppDir),
                             TNoticeKind::Information);
    }
    return false;
}

void TRecordingControl::RecoverInterruptedRecording()
{
    if (writer_ || !::qvr::Catalogue) return;
    TRecordingEntry entry(*::qvr::Catalogue);
    entry.AfterStep = AfterEntryStep;
    bool pending = false;
    for (const QString& folder : StorageDirs()) {
        QStringList errors;
        if (entry.Resume(folder, &errors) > 0) pending = true;
        for (const QString& e : std::as_const(errors)) Log(QStringLiteral("A recording is not entered yet: ") + e);
        const QString file = folder + kTempName;
        const QString callerFile = folder + kCallerName;
        const TWavRepair wav = QFile::exists(file) ? RepairWavSizes(file) : TWavRepair{};
        if (!wav.Valid || wav.AudioBytes == 0) {  // nothing to keep: it is overwritten
            QFile::remove(callerFile);
            continue;
        }
        QString callerText;
        if (QFile caller(callerFile); caller.open(QIODevice::ReadOnly)) callerText = QString::fromUtf8(caller.readAll());
        const qint64 seconds = Seconds(wav.AudioBytes, wav.Format.AvgBytesPerSec());
        const QDateTime ended = QFileInfo(file).lastModified();
        // The caller kept beside it, as the recording would have had it; a
        // recording without one (or from before the caller was kept) is
        // marked as interrupted.
        const QString comment = callerText.isEmpty() ? QStringLiteral("Interrupted recording") : callerText;
        if (Catalogue(file, ended.addSecs(-seconds), seconds, comment)) {
            Log(QStringLiteral("Interrupted recording entered as ") + ::qvr::Catalogue->CurrentFileName);
            ::qvr::Catalogue->RunDataChange();
        } else {
            pending = true;
        }
    }
    if (pending) pendingRetry_.start();
    else pendingRetry_.stop();
}

void TRecordingControl::Timer2Timer()
{
    if (!modem_.Receiving) return;
    if (++RecordTicks * kClockMs < 1000) return;
    RecordTicks = 0;
    window_.SetStatusText(0, QLatin1Char(' ') + ClockText(RecordStart.secsTo(qvr::Clock().Now())));
    if (writer_) writer_->UpdateHeader();
}

}  // namespace qvr
