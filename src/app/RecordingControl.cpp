#include "app/RecordingControl.h"

#include "audio/RiffAudioWriter.h"
#include "audio/WavRepair.h"
#include "audio/display/LevelDisplay.h"
#include "engine/ModemEngine.h"
#include "engine/serial/TickWait.h"
#include "library/catalogue/Catalogue.h"
#include "library/catalogue/RecordingNames.h"
#include "log/Monitor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "profile/ProgramState.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"
#include "settings/IniKeys.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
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

    window_.Hooks.StopAction = [this] { acStopExecute(); };
    window_.Hooks.RecordAction = [this] { acRecordExecute(); };
    window_.Hooks.TakeRecordRequest = [this] { return fmSettings->cbAutoMode && modem_.TakeStartRequest(); };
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
    TempRecordingPath = StorageDir() + kTempName;
    QDir().mkpath(StorageDir());
    RecordingStream = std::make_unique<QFile>(TempRecordingPath);
    // Unbuffered: a write the disk refuses fails at once, with its reason,
    // and what the writer counts is what the file holds.
    if (!RecordingStream->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString reason = RecordingStream->errorString();
        failure = QStringLiteral("Unable to create %1").arg(TempRecordingPath);
        Log(failure + QStringLiteral(": ") + reason);
        failure += QLatin1Char('\n') + reason;
        RecordingStream.reset();
        return false;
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
        else if (::qvr::Catalogue) ::qvr::Catalogue->GridEventsEnabled = true;
        QFile::remove(StorageDir() + kCallerName);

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
    // crash is entered with its caller.
    QDir().mkpath(StorageDir());
    QSaveFile file(StorageDir() + kCallerName);
    if (!file.open(QIODevice::WriteOnly) || file.write(callerText.toUtf8()) < 0 || !file.commit())
        Log(QStringLiteral("Unable to keep the caller ID beside %1: %2").arg(TempRecordingPath, file.errorString()));
}

QDateTime TRecordingControl::FreeStart(const QDateTime& start, qint64 seconds) const
{
    QDateTime s = start;
    for (int tries = 0; tries < 3600; ++tries, s = s.addSecs(1)) {
        const QString name = RecordingFileNameFor(1, s.addSecs(seconds).date(), s.time());
        if (!QFile::exists(StorageDir() + name + QStringLiteral(".wav"))) return s;
    }
    return start;
}

void TRecordingControl::Catalogue(const QString& file, const QDateTime& start, qint64 seconds, const QString& comment)
{
    TCatalogue* catalogue = ::qvr::Catalogue;
    if (!catalogue) return;
    // Another recording may already hold the name this one would get (two
    // calls begun in the same second, or a call across midnight and one the
    // next day): this one then starts a second later, so no file is lost.
    catalogue->AddRecording(FreeStart(start, seconds), seconds, comment);
    catalogue->GridEventsEnabled = true;
    const QString target = StorageDir() + catalogue->CurrentFileName + QStringLiteral(".wav");
    if (!QFile::rename(file, target))
        ShowError(QStringLiteral("Unable to rename %1 to %2").arg(file, target));
}

void TRecordingControl::RecoverInterruptedRecording()
{
    if (writer_) return;
    const QString file = StorageDir() + kTempName;
    const QString callerFile = StorageDir() + kCallerName;
    QString callerText;
    if (QFile caller(callerFile); caller.open(QIODevice::ReadOnly)) callerText = QString::fromUtf8(caller.readAll());
    const TWavRepair wav = QFile::exists(file) ? RepairWavSizes(file) : TWavRepair{};
    if (!wav.Valid || wav.AudioBytes == 0) {  // nothing to keep: it is overwritten
        QFile::remove(callerFile);
        return;
    }
    const qint64 seconds = Seconds(wav.AudioBytes, wav.Format.AvgBytesPerSec());
    const QDateTime ended = QFileInfo(file).lastModified();
    Catalogue(file, ended.addSecs(-seconds), seconds, QString());
    QFile::remove(callerFile);
    if (!::qvr::Catalogue) return;
    // The caller kept beside it, as the recording would have had it; a
    // recording without one (or from before the caller was kept) is marked
    // as interrupted.
    TCatalogueTable& rows = ::qvr::Catalogue->Recordings();
    rows.Edit();
    rows.SetFieldValue(QStringLiteral("Comment"),
                       callerText.isEmpty() ? QStringLiteral("Interrupted recording") : callerText);
    rows.Post();
    ::qvr::Catalogue->SaveTable(rows);
    Log(QStringLiteral("Interrupted recording entered as ") + ::qvr::Catalogue->CurrentFileName);
    ::qvr::Catalogue->RunDataChange();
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
