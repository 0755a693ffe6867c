// Recording from the simulated line, end to end: the engine, the recording
// control, the catalogue and the WAV files of the running program.

#include "RecorderFixture.h"

#include "audio/AudioTestSupport.h"
#include "audio/RiffAudioReader.h"
#include "library/catalogue/RecordingNames.h"
#include "library/catalogue/UserFormats.h"
#include "modemsim/Faults.h"
#include "support/FixedClock.h"
#include "support/FullDisk.h"

#include "app/shell/TrayIcon.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QToolButton>

#include <csignal>

#include <sys/resource.h>

using namespace qvr;
using namespace qvr::test;

namespace {

// True when `expected` appears in `lines` in this order (other lines between).
::testing::AssertionResult InOrder(const QStringList& lines, const QStringList& expected)
{
    // Each search starts just past the previous match, so repeated lines such as "ok" must each
    // appear again further on. On failure the message includes the whole log.
    qsizetype at = 0;
    for (const QString& e : expected) {
        at = lines.indexOf(e, at);
        if (at < 0) return ::testing::AssertionFailure() << "missing in order: " << e.toStdString() << "\nlog:\n"
                                                         << lines.join('\n').toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// The recording decoded by sox to 8-bit unsigned samples.
QByteArray SoxDecode(const QString& file)
{
    QProcess sox;
    // sox converts whatever it reads to headerless 8-bit unsigned mono audio at 8000 Hz on stdout.
    // A non-zero exit yields an empty array, so any comparison with it fails.
    sox.start("sox", {file, "-t", "raw", "-e", "unsigned-integer", "-b", "8", "-c", "1", "-r", "8000", "-"});
    sox.waitForFinished(30000);
    return sox.exitCode() == 0 ? sox.readAllStandardOutput() : QByteArray();
}

QString SoxInfo(const QString& file, const char* option)
{
    QProcess sox;
    // sox --i with one option prints a single header field: -e the encoding, -r the rate, -s the
    // sample count.
    sox.start("sox", {"--i", option, file});
    sox.waitForFinished(30000);
    return QString::fromUtf8(sox.readAllStandardOutput()).trimmed();
}

class Recording : public RecorderFixture {
protected:
    // Reads a field of the recordings table's current row, which the tests expect to be the latest
    // entry.
    QString Field(const char* name) { return Catalogue->Recordings().FieldText(name); }
    // The current row's WAV file in the storage folder.
    QString RowFile() { return StorageDir() + Catalogue->RecordingFileName() + ".wav"; }
    // LogFrom starts at the first "-- Recording stopped". After several calls this only shows that
    // auto-record came back at some point after that stop, so the tests pair it with a row count
    // or a caller.
    bool Stopped() { return !fmModem->Receiving && LogFrom("-- Recording stopped").contains("Enabling autoRecord mode"); }
};

// The replies logged while the modem is initialised. The expected log below lists them twice: at
// start-up, and again when the port is reopened after the call.
const QStringList kModemOn = {"Modem Reset..", "ok", "echo off..", "ok", "Modem on hook..", "ok",
                              "Setting autoanswer off..", "ok", "Enable caller ID..", "ok"};

TEST_F(Recording, ACallIsRecordedWhenTheRingingStopsAndEndsOnSilence)
{
    // The file is IMA ADPCM while the modem sends 8-bit PCM, so the recording is recoded on the
    // way to disk.
    WriteProfile(ImaAdpcmBlock());
    // After 4 s, a call with three rings 4 s apart and caller ID rings in. Its voice is the clip
    // followed by silence, which must end the recording.
    StartSim("wait 4s\ncall rings=3 cadence=4s number=0123456789 voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    ASSERT_TRUE(fmModem->PortOpen);
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1 && Stopped(); }, 40000)) << Log().join('\n').toStdString();

    // The whole sequence for one call: rings, voice set-up with the profile's commands, silence,
    // disconnect, then a closed and reopened port with auto-record on again.
    QStringList expected = {"Com port 1 opened..."};
    expected += kModemOn;
    expected += QStringList{"Enabling autoRecord mode", "ring", "Caller ID detected", "ring", "ring",
                            "-- Recording started", "Disabling autoRecord mode", "Setting modem in voice mode..",
                            "OK", "at+vgr=128", "OK", "at+vsm=1,8000,0,0", "OK", "at+vls=1", "OK",
                            "Receiving data...", "Silence...", "Disconnect line...", "-- Recording stopped",
                            "Com port 1 closed...", "Com port 1 opened..."};
    expected += kModemOn;
    expected += "Enabling autoRecord mode";
    EXPECT_TRUE(InOrder(Log(), expected));
    EXPECT_TRUE(fmModem->RingTimeoutKnown);

    EXPECT_EQ(Field("Comment"), "0123456789");
    EXPECT_EQ(Field("DateS"), FormatShortDate(QDate::currentDate()));
    EXPECT_EQ(Field("Channel"), "1");
    const QString file = RowFile();
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    // The working file Recorded.wav must be gone. The final name is built from channel 1 and the
    // row's own date and time.
    EXPECT_FALSE(QFile::exists(StorageDir() + "Recorded.wav"));
    EXPECT_EQ(QFileInfo(file).fileName(),
              RecordingFileNameFor(1, QDate::currentDate(), QTime::fromString(Field("TimeS"), "HH:mm:ss")) + ".wav");
    // The clip (3 s), then about two seconds of silence.
    const QString duration = Field("Duration");
    // 3 s of clip plus about 2 s of silence gives 5 s. Accepting 4 to 6 allows for rounding and
    // for when the silence is detected.
    EXPECT_TRUE(duration == "00:04" || duration == "00:05" || duration == "00:06") << duration.toStdString();
    EXPECT_EQ(SoxInfo(file, "-e"), "IMA ADPCM");
    EXPECT_EQ(SoxInfo(file, "-r"), "8000");
    const QByteArray audio = SoxDecode(file);
    // The decoded audio must be at least as long as the clip, 24000 samples.
    ASSERT_GE(audio.size(), clip.size());
    // The comparison covers only the first 24000 samples. A 15 dB threshold tolerates the ADPCM
    // loss.
    EXPECT_GT(SnrDb(clip, audio.left(clip.size())), 15.0) << "the caller's words, within IMA ADPCM's loss";
    EXPECT_TRUE(Window().Actions.Record1->isEnabled());
    EXPECT_FALSE(Window().RecSb1->isChecked());
}

TEST_F(Recording, RecordAndStopByHand)
{
    // PCM both on the line and in the file, so the decoded audio must equal the clip byte for
    // byte.
    WriteProfile(PlaybackPcmBlock());
    // No scripted calls. The line carries the clip and then silence once the program starts
    // receiving.
    StartSim(QString(), "wav:clip.wav,silence");
    StartProgram();
    Window().Actions.Record1->trigger();
    ASSERT_TRUE(fmModem->Receiving);
    EXPECT_TRUE(Window().RecSb1->isChecked());
    EXPECT_TRUE(Window().Actions.Stop1->isEnabled());
    EXPECT_FALSE(Window().Actions.Record1->isEnabled());
    EXPECT_EQ(Window().TrayIcon->IconList(), TTrayIcon::TIconList::Animation);
    EXPECT_TRUE(Window().TrayIcon->Cycling());
    // 8000 × 4 = 32000 bytes, more than the 24000-byte clip, so the whole clip has been written.
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000 * 4; }));
    // The recording clock shows the time since the start once a second.
    ASSERT_TRUE(WaitFor([&] { return Window().StatusPanel[0]->text().startsWith(" 00:00:0"); }, 3000));
    Window().Actions.Stop1->trigger();
    EXPECT_EQ(Window().TrayIcon->IconList(), TTrayIcon::TIconList::Static);
    EXPECT_FALSE(Window().TrayIcon->Cycling());
    EXPECT_EQ(RowCount(), 1);
    // A recording made by hand has no caller, and its comment is a single space.
    EXPECT_EQ(Field("Comment"), " ");
    // A stop by hand ends the recording without disconnecting the line.
    EXPECT_FALSE(Log().contains("Disconnect line..."));
    const QByteArray audio = SoxDecode(RowFile());
    EXPECT_EQ(audio.left(clip.size()), clip) << "8-bit PCM from the modem to 8-bit PCM in the file: exact";
    EXPECT_TRUE(Window().Actions.Record1->isEnabled());
    EXPECT_TRUE(fmModem->PortOpen);
}

TEST_F(Recording, AStorageFolderGoneMidSessionSendsTheCallsToTheFallbackFolderUntilItIsBack)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim("wait 4s\ncall rings=2 cadence=2s number=111 voice=wav:clip.wav,silence\nwait 16s\n"
             "call rings=2 cadence=2s number=222 voice=wav:clip.wav,silence\nwait 16s\n"
             "call rings=2 cadence=2s number=333 voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    // The folder replaced by a plain file, as a vanished mount can leave it.
    const QString storage = StorageDir();
    // The storage path ends in a slash, hence chopped(1) for the file that takes the folder's
    // place.
    ASSERT_TRUE(QDir(storage).removeRecursively());
    {
        QFile plain(storage.chopped(1));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString fallback = AppDir + "/wav-fallback/";
    // Both calls made during the outage land in the fallback folder, with exact audio.
    for (const char* caller : {"111", "222"}) {
        ASSERT_TRUE(IdleUntil([&] { return Field("Comment") == caller && Stopped() && fmModem->PortOpen; }, 40000))
            << Log().join('\n').toStdString();
        EXPECT_EQ(Catalogue->RecordingPath(), fallback + Catalogue->RecordingFileName() + ".wav");
        EXPECT_EQ(SoxDecode(Catalogue->RecordingPath()).left(clip.size()), clip);
    }
    EXPECT_EQ(RowCount(), 2);
    // Across the two calls the fallback folder is logged once and the user is told once.
    EXPECT_EQ(Log().filter(fallback).size(), 1) << "one line names the folder";
    ASSERT_EQ(prompts.Notices().size(), 1) << "told once, without waiting for anyone";
    EXPECT_TRUE(prompts.Notices()[0].startsWith("Unable to create " + storage + "Recorded.wav\n"));
    EXPECT_TRUE(prompts.Notices()[0].contains(fallback));
    // Every message shown was one of the notices, so none of them was a box that waits.
    EXPECT_EQ(prompts.Messages(), prompts.Notices()) << "no box that waits for a click";

    // The folder back: the next call goes there, and the earlier ones are still found.
    QFile::remove(storage.chopped(1));
    // The plain file is removed and the folder recreated before the third call rings.
    ASSERT_TRUE(QDir().mkpath(storage));
    ASSERT_TRUE(IdleUntil([&] { return Field("Comment") == "333" && Stopped() && fmModem->PortOpen; }, 40000))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Catalogue->RecordingPath(), storage + Catalogue->RecordingFileName() + ".wav");
    EXPECT_TRUE(QFile::exists(Catalogue->RecordingPath()));
    // The first row must still resolve to an existing file, so recordings kept outside the storage
    // folder stay reachable.
    Catalogue->Recordings().First();
    EXPECT_TRUE(QFile::exists(Catalogue->PrepareRecordingFile()));
    EXPECT_EQ(prompts.Notices().size(), 1);
}

TEST_F(Recording, ACatalogueThatRefusesTheRowReleasesTheLineAndTheCallIsEnteredLater)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim(QString(), "wav:clip.wav,silence");
    StartProgram();
    Window().Actions.Record1->trigger();
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000 * 4; }));
    {
        // No room for the catalogue's next page (the recording is written already).
        const TFullDisk full(2048);
        // Only the Stop runs inside this block. The following Record comes after the block has
        // ended.
        Window().Actions.Stop1->trigger();
    }
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(fmModem->PortOpen) << "the modem is back on the line";
    EXPECT_TRUE(Window().Actions.Record1->isEnabled());
    EXPECT_FALSE(QFile::exists(StorageDir() + "Recorded.wav"));
    // The refused call waits as exactly one .entry file in the storage folder.
    EXPECT_EQ(QDir(StorageDir()).entryList({"*.entry"}).size(), 1);
    ASSERT_FALSE(prompts.Notices().isEmpty());
    EXPECT_TRUE(prompts.Notices().back().contains("not in the catalogue yet")) << prompts.Notices().back().toStdString();

    // With room again the waiting call is entered, before the next one.
    Window().Actions.Record1->trigger();
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(SoxDecode(RowFile()).left(clip.size()), clip);
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000; }));
    Window().Actions.Stop1->trigger();
    EXPECT_EQ(RowCount(), 2);
    // Once the call is entered, no .entry file remains.
    EXPECT_TRUE(QDir(StorageDir()).entryList({"*.entry"}).isEmpty());
}

TEST_F(Recording, ModemOffDuringACallKeepsTheRecording)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim(QString(), "wav:clip.wav,silence");
    StartProgram();
    Window().Actions.Record1->trigger();
    // 16000 bytes, 2 s of audio, before Modem off is clicked.
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000 * 2; }));
    Window().Actions.Off1->trigger();
    EXPECT_EQ(RowCount(), 1);
    EXPECT_TRUE(QFile::exists(RowFile()));
    EXPECT_FALSE(fmModem->PortOpen);
    // Modem off stops and enters the recording. The port is reopened with auto-record on and then
    // closed again.
    EXPECT_TRUE(InOrder(Log(), {"-- Modem off clicked", "-- Recording stopped", "Com port 1 closed...",
                                "Com port 1 opened...", "Enabling autoRecord mode", "Com port 1 closed..."}));
}

// Each case either injects a simulator fault on the command matching pattern, or changes
// profileKey to value. message is the only prompt expected. sentNothing requires that no command
// reach the modem after Record.
struct FailureCase {
    const char* name;
    modemsim::TFault::Kind kind;
    const char* pattern;    // nullptr: no fault
    // A leading '-' names a section to erase instead of a Modem key.
    const char* profileKey; // a profile change instead
    const char* value;
    const char* message;
    bool sentNothing;
};

class RecordingFailures : public Recording, public testing::WithParamInterface<FailureCase> {};

TEST_P(RecordingFailures, ShowTheirMessageAndGiveTheModemBack)
{
    const FailureCase& c = GetParam();
    WriteProfile(PlaybackPcmBlock());
    if (c.profileKey) {
        TIniFile ini(File("qvr.ini"));
        // Only "-Modem compression" erases a section. Any other key is written into Modem with the
        // case's value.
        if (QByteArray(c.profileKey) == "-Modem compression") ini.EraseSection("Modem compression");
        else ini.WriteString("Modem", c.profileKey, c.value);
    }
    StartSim(QString());
    if (c.pattern) sim->Faults().Add(modemsim::ParseFault(c.kind, c.pattern));
    StartProgram();
    // The simulator log's length before Record, so that sentNothing checks only what follows.
    const qsizetype before = simLog.size();
    Window().Actions.Record1->trigger();
    // Exactly one message, the expected one.
    EXPECT_EQ(prompts.Messages(), QStringList{c.message});
    EXPECT_FALSE(fmModem->Receiving);
    EXPECT_FALSE(Window().RecSb1->isChecked());
    EXPECT_TRUE(Window().Actions.Record1->isEnabled());
    EXPECT_TRUE(fmModem->PortOpen);
    // After the failure, re-enabling auto-record is the last thing logged.
    EXPECT_EQ(Log().back(), "Enabling autoRecord mode");
    EXPECT_EQ(RowCount(), 0);
    if (c.sentNothing) {
        // No "<- " line at all after Record: nothing was sent to the modem.
        EXPECT_TRUE(simLog.mid(before).filter("<- ").isEmpty()) << simLog.mid(before).join('|').toStdString();
    }
    // The next recording works.
    sim->Faults().Clear();
    prompts.Shown.clear();
    if (!c.profileKey) {
        Window().Actions.Record1->trigger();
        EXPECT_TRUE(fmModem->Receiving);
        Window().Actions.Stop1->trigger();
        EXPECT_EQ(RowCount(), 1);
        EXPECT_TRUE(prompts.Messages().isEmpty());
    }
}

using K = modemsim::TFault::Kind;
// Each test is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    VoiceSetUp, RecordingFailures,
    testing::Values(
        FailureCase{"VoiceModeRefused", K::Error, "AT+FCLASS=8", nullptr, nullptr, "Error Setting modem in voice mode..", false},
        FailureCase{"VoiceModeUnanswered", K::NoReply, "AT+FCLASS=8", nullptr, nullptr, "Error Setting modem in voice mode..", false},
        FailureCase{"GainRefused", K::Error, "AT+VGR=128", nullptr, nullptr, "Error setting Rec gain..", false},
        FailureCase{"CodingRefused", K::Error, "AT+VSM=1,8000,0,0", nullptr, nullptr, "Error setting voice compession..", false},
        FailureCase{"LineRefused", K::Error, "AT+VLS=1", nullptr, nullptr, "Error setting line..", false},
        FailureCase{"NoCoding", K::Error, nullptr, "VoiceCompression", "at+vsm=none", "Voice compression codec can not be recognized", false},
        FailureCase{"NoModemFormat", K::Error, nullptr, "-Modem compression", nullptr, "None Codec found to match modem compression", true}),
    [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(Recording, ACallAcrossMidnightIsEnteredWithTheDayItStarted)
{
    // The clock is fixed ten seconds before midnight.
    TFixedClock clock(QDateTime(QDate(2024, 5, 3), QTime(23, 59, 50)));
    WriteProfile(PlaybackPcmBlock());
    StartSim(QString());
    StartProgram();
    // Another recording already holds the name the next one would take.
    QDir().mkpath(StorageDir());
    // The file takes the name for the start second. The first pass therefore expects the name one
    // second later, and the second pass removes the file and expects the start second's name.
    QFile taken(StorageDir() + "1_20240503_235950.wav");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();
    // 15 s of audio from 23:59:50: each call ends on 4 May.
    for (const char* name : {"1_20240503_235951.wav", "1_20240503_235950.wav"}) {
        if (QByteArray(name) == "1_20240503_235950.wav") QFile::remove(taken.fileName());
        Window().Actions.Record1->trigger();
        // 8000 × 15 = 120000 bytes, 15 s of audio, which is more than the 10 s left before
        // midnight. The row's date must still be the start day.
        ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000 * 15; }));
        Window().Actions.Stop1->trigger();
        EXPECT_TRUE(QFile::exists(StorageDir() + name)) << name;
        EXPECT_EQ(Field("DateS"), FormatShortDate(QDate(2024, 5, 3)));
    }
    EXPECT_EQ(RowCount(), 2);
}

TEST_F(Recording, TheDeviceVanishingEndsTheRecordingAndTheModemComesBackWithIt)
{
    WriteProfile(PlaybackPcmBlock());
    TIniFile(File("qvr.ini")).WriteInteger("General", "RingTimeOut", 1000);
    StartSim(QString(), "wav:clip.wav,silence");
    StartProgram();
    Window().Actions.Record1->trigger();
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000 * 2; }));
    // The device disappears in the middle of the recording.
    sim->Vanish();
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1 && !Window().RecSb1->isChecked(); }));
    EXPECT_TRUE(QFile::exists(RowFile()));
    ASSERT_EQ(prompts.Messages().size(), 1);
    // The program's text, then the device, the cause and what to do.
    const QStringList lines = prompts.Messages()[0].split('\n');
    // Exactly two lines: the program's text, and the device with its cause and remedy.
    ASSERT_EQ(lines.size(), 2) << prompts.Messages()[0].toStdString();
    EXPECT_EQ(lines[0], "Error during opening com port 1");
    EXPECT_TRUE(lines[1].startsWith("COM1 (") && lines[1].contains("does not exist: plug the modem in"))
        << lines[1].toStdString();
    // The window is back in its "Modem off" state: only Record waits for the port.
    const TMainActions& a = Window().Actions;
    EXPECT_FALSE(a.Record1->isEnabled());
    EXPECT_FALSE(a.TrayRecord->isEnabled());
    EXPECT_FALSE(Window().RecSb1->isEnabled());
    EXPECT_TRUE(a.Modem1->isEnabled());
    // Only actions marked qvrImplemented are checked, and those must be enabled.
    for (QAction* c : {a.On1, a.TrayModemOn, a.TrayModemOff, a.Settings1, a.Diagnostics, a.mnLevel}) {
        if (c->property("qvrImplemented").toBool()) {
            EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
        }
    }
    EXPECT_TRUE(IdleUntil([&] { return Window().StatusPanel[0]->text() == " Modem off: waiting for it"; }, 5000));
    EXPECT_EQ(Log().filter("Modem device failed: COM1").size(), 1) << Log().join('\n').toStdString();
    // The one failed reopen is logged together with its reason.
    EXPECT_EQ(Log().filter("Com port 1 not opened: ").size(), 1) << "the failed reopen, with its reason";

    // The same device comes back: the program takes it up by itself and the
    // next call is recorded.
    sim.reset();
    StartSim("wait 2s\ncall rings=2 cadence=2s number=777 voice=wav:clip.wav,silence\nwait 600s\n");
    // The port is open again and rings are watched.
    ASSERT_TRUE(IdleUntil([&] { return fmModem->PortOpen && fmModem->WatchRings; }, 10000));
    EXPECT_TRUE(Log().contains("Com port 1 is back: the modem is on again"));
    EXPECT_TRUE(a.Record1->isEnabled());
    EXPECT_EQ(Window().StatusPanel[0]->text(), " Modem on");
    // The call from 777 is then recorded, entered, and the line released.
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 2 && !fmModem->Receiving && fmModem->PortOpen; }, 30000))
        << Log().join('\n').toStdString();
    EXPECT_EQ(Field("Comment"), "777");
}

TEST_F(Recording, ModemOffWhileItRingsHoldsTheLineUntilModemOn)
{
    WriteProfile(PlaybackPcmBlock());
    TIniFile(File("qvr.ini")).WriteInteger("General", "RingTimeOut", 1500);
    StartSim("wait 4s\ncall rings=1 number=555 voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    // The first ring, then 500 ms more, so Off lands while the call is still ringing.
    ASSERT_TRUE(IdleUntil([&] { return Log().contains("ring"); }, 10000));
    Idle(500);
    Window().Actions.Off1->trigger();
    // Well past the end of the ringing: nothing takes the line.
    Idle(3000);
    EXPECT_FALSE(fmModem->PortOpen);
    EXPECT_FALSE(fmModem->StartRequest);
    EXPECT_FALSE(Log().contains("-- Recording started")) << Log().join('\n').toStdString();
    EXPECT_EQ(RowCount(), 0);
    EXPECT_FALSE(Window().Actions.Record1->isEnabled()) << "Record would open the port";
    // No at+vls line-select command reached the modem, so the line was never taken.
    EXPECT_TRUE(simLog.filter("<- at+vls").isEmpty());
    Window().Actions.On1->trigger();
    EXPECT_TRUE(fmModem->PortOpen);
    EXPECT_TRUE(fmModem->WatchRings);
    EXPECT_TRUE(Window().Actions.Record1->isEnabled());
}

TEST_F(Recording, RecordWaitsWhileStopFinishes)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim(QString(), "wav:clip.wav,silence");
    StartProgram();
    Window().Actions.Record1->trigger();
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000; }));
    // Inside Stop's half-second pause: what the controls offer, and a record
    // request as the idle hook would run it.
    QStringList enabled;
    // Scheduled for 150 ms, within Stop's pause, so it runs while Stop1's trigger is still
    // processing events. It notes which record controls are enabled and asks for a recording
    // through the hook directly.
    QTimer::singleShot(150, &Window(), [&] {
        const TMainActions& a = Window().Actions;
        if (a.Record1->isEnabled()) enabled << "Record1";
        if (a.TrayRecord->isEnabled()) enabled << "TrayRecord";
        if (Window().RecSb1->isEnabled()) enabled << "RecSb1";
        Window().Hooks.RecordAction();
    });
    Window().Actions.Stop1->trigger();
    EXPECT_TRUE(enabled.isEmpty()) << enabled.join(", ").toStdString();
    // Only the first recording ever started: the hook's request during the pause did not open a
    // second one.
    EXPECT_EQ(Log().count("-- Recording started"), 1) << Log().join('\n').toStdString();
    EXPECT_FALSE(fmModem->Receiving);
    EXPECT_FALSE(Window().RecSb1->isChecked());
    EXPECT_EQ(RowCount(), 1);
    // The next recording is an ordinary one.
    Window().Actions.Record1->trigger();
    ASSERT_TRUE(fmModem->Receiving);
    ASSERT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000; }));
    Window().Actions.Stop1->trigger();
    EXPECT_EQ(RowCount(), 2);
    // No working file remains after two ordinary stops.
    EXPECT_FALSE(QFile::exists(StorageDir() + "Recorded.wav"));
}

TEST_F(Recording, AFailedAutomaticRecordingGivesTheLineBackBeforeItsMessage)
{
    WriteProfile(PlaybackPcmBlock());
    // A storage folder that cannot be made, and no fallback folder either:
    // in their place are files.
    for (const char* name : {"blocker", "wav-fallback"}) {
        QFile blocker(File(name));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    {
        TIniFile ini(File("qvr.ini"));
        ini.WriteString("Params", "wavDir", File("blocker/wav/"));
        ini.WriteInteger("General", "RingTimeOut", 1000);
    }
    StartSim("wait 4s\ncall rings=2 cadence=2s number=111 voice=wav:clip.wav,silence\nwait 12s\n"
             "call rings=2 cadence=2s number=222 voice=wav:clip.wav,silence\nwait 600s\n");
    bool watching = false;
    int boxes = 0;
    // The user leaves the first box open; meanwhile the folder can be made
    // and the next call rings.
    prompts.WhileErrorShown = [&](const QString&) {
        if (++boxes > 1) return;
        watching = fmModem->PortOpen && fmModem->WatchRings;
        QFile::remove(File("blocker"));
        IdleUntil([&] { return RowCount() == 1 && Stopped(); }, 20000);
    };
    StartProgram();
    ASSERT_TRUE(IdleUntil([&] { return boxes > 0 && RowCount() == 1 && Stopped(); }, 30000))
        << Log().join('\n').toStdString();
    // watching is set inside the first box, so it shows the line was released before the message
    // appeared.
    EXPECT_TRUE(watching) << "the line was watched again before the box";
    EXPECT_EQ(Field("Comment"), "222");
    const QString failure = "Unable to create " + File("blocker/wav/Recorded.wav");
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].startsWith(failure + "\n")) << prompts.Messages()[0].toStdString();
    // The same text in the log, followed by ": " and a reason. Being longer than the prefix shows
    // the reason is not empty.
    const QStringList logged = Log().filter(failure + ": ");
    ASSERT_EQ(logged.size(), 1) << Log().join('\n').toStdString();
    EXPECT_GT(logged[0].size(), (failure + ": ").size()) << "with its reason";
}

TEST_F(Recording, ACallThatFillsTheDiskEndsAndKeepsWhatFit)
{
    WriteProfile(PlaybackPcmBlock());
    TIniFile(File("qvr.ini")).WriteInteger("General", "RingTimeOut", 1000);
    // Voice in real time, so that the disk can fill up during the call.
    StartSim("wait 4s\ncall rings=2 cadence=2s number=111 voice=wav:clip.wav,silence\nwait 12s\n"
             "call rings=2 cadence=2s number=222 voice=wav:clip.wav,silence\nwait 600s\n",
             "silence", 0.25, 1.0);
    StartProgram();
    // The disk fills up a second and a half into the call: the recording may
    // not grow past that size (the process's file size limit stands in for a
    // full disk; it is lifted once the recording has met it, so that the
    // catalogue can still be written).
    ASSERT_TRUE(IdleUntil([] { return WavWriter && WavWriter->BytesWritten() > 0; }, 20000));
    ASSERT_LT(WavWriter->BytesWritten(), 8000);
    // Sets the soft RLIMIT_FSIZE to size and leaves the hard limit infinite, so it can be raised
    // again. SIGXFSZ is ignored, so a write past the limit fails instead of ending the process.
    struct TFullDisk {
        TFullDisk(rlim_t size) : signal_(std::signal(SIGXFSZ, SIG_IGN))
        {
            const rlimit full{size, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &full);
        }
        ~TFullDisk()
        {
            Lift();
            std::signal(SIGXFSZ, signal_);
        }
        // Static so that the signal connection can call it without an object. It raises the soft
        // limit back to infinity.
        static void Lift()
        {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &unlimited);
        }
        // The earlier SIGXFSZ disposition, put back by the destructor after the limit is lifted.
        void (*signal_)(int);
    };
    {
        // 44 bytes of header plus 8000 × 3 / 2 = 12000 bytes, which is 1.5 s of 8-bit audio at
        // 8000 Hz, for a limit of 12044 bytes.
        const TFullDisk full(44 + 8000 * 3 / 2);
        // On the program's write-failure signal the limit is lifted at once, so the header, the
        // catalogue and later files can be written.
        QObject::connect(fmModem, &TfmModem::RecordingWriteFailed, [] { TFullDisk::Lift(); });
        ASSERT_TRUE(IdleUntil([&] { return RowCount() == 1 && Stopped(); }, 20000)) << Log().join('\n').toStdString();
    }

    // The line was released and the call entered with the audio that fit.
    EXPECT_EQ(Field("Comment"), "111");
    // The 1.5 s that fit show as 00:02.
    EXPECT_EQ(Field("Duration"), "00:02");
    // Exactly the first 12000 bytes of the clip, so the header's sizes must agree with what fit.
    EXPECT_EQ(SoxDecode(RowFile()), clip.left(8000 * 3 / 2)) << "sox reads the header; the audio is what fit";
    // The write failure is logged once, with its reason.
    EXPECT_EQ(Log().filter("Unable to write " + StorageDir() + "Recorded.wav: ").size(), 1);
    ASSERT_EQ(prompts.Messages().size(), 1) << prompts.Messages().join('|').toStdString();
    EXPECT_TRUE(prompts.Messages()[0].startsWith("Unable to write "));
    EXPECT_EQ(Window().StatusPanel[0]->text(), " Modem on");

    // With room again, the next call is recorded.
    ASSERT_TRUE(IdleUntil([&] { return RowCount() == 2 && !fmModem->Receiving && fmModem->PortOpen; }, 30000))
        << Log().join('\n').toStdString() << simLog.join('\n').toStdString();
    EXPECT_EQ(Field("Comment"), "222");
    EXPECT_EQ(SoxDecode(RowFile()).left(clip.size()), clip);
    // The second call raises no further message.
    EXPECT_EQ(prompts.Messages().size(), 1);
}

TEST_F(Recording, ARecordingCutOffEarlierIsEnteredNotOverwritten)
{
    // Files cut off before the caller was kept beside them are marked as
    // interrupted; the caller kept beside a recording becomes its comment.
    struct Case {
        const char* keptCaller;  // nullptr: nothing beside the file
        const char* comment;
    };
    // No caller file, an empty one, and one with a number and a name line. Only a non-empty caller
    // becomes the comment.
    for (const Case& c : {Case{nullptr, "Interrupted recording"}, Case{"", "Interrupted recording"},
                          Case{"0123456789\r\nNAME = O'NEIL", "0123456789\r\nNAME = O'NEIL"}}) {
        WriteProfile(PlaybackPcmBlock());
        // A file whose header was never completed: sizes 0, then 5 s of audio.
        QDir().mkpath(File("wav"));
        {
            QFile cut(File("wav/Recorded.wav"));
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
            TdeRIFFAudioWriter w(cut);
            w.SetFormat(PlaybackPcmBlock());
            // 5 s: 8000 × 5 = 40000 bytes of audio.
            w.Write(SpeechLike(8000 * 5).constData(), 8000 * 5);
        }
        {  // as if the program had died before its first header update
            QFile cut(File("wav/Recorded.wav"));
            ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
            // In a 44-byte header, offset 4 holds the RIFF size and offset 40 the data size. Both
            // are zeroed.
            cut.seek(4);
            cut.write(QByteArray(4, 0));
            cut.seek(40);
            cut.write(QByteArray(4, 0));
        }
        if (c.keptCaller) {
            QFile kept(File("wav/Recorded.caller"));
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write(QByteArray(c.keptCaller));
        }
        StartSim(QString());
        StartProgram();
        // Start-up enters the leftover file as one row.
        ASSERT_EQ(RowCount(), 1) << c.comment;
        EXPECT_EQ(Field("Comment"), c.comment);
        // The duration comes from the 40000 bytes actually present, 5 s, not from the zeroed
        // sizes.
        EXPECT_EQ(Field("Duration"), "00:05");
        EXPECT_FALSE(QFile::exists(File("wav/Recorded.wav")));
        EXPECT_FALSE(QFile::exists(File("wav/Recorded.caller")));
        // sox reports 40000 samples, so the entered file's header gives the real size.
        EXPECT_EQ(SoxInfo(RowFile(), "-s"), "40000");
        // The next case on a fresh folder.
        program.reset();
        sim.reset();
        StartupComplete = false;
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
    }
}

}  // namespace
