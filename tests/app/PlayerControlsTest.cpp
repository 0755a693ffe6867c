// The main window's player on the virtual sound card: Play, Pause, the wind
// buttons, the sliders and the time beside them, Stop's playback half, a
// file that fails while it plays, the external player and the start-up
// sound-card check, in the program as a start makes it.

#include "app/PlayTime.h"
#include "app/PlayerControls.h"
#include "app/ProgramEntry.h"
#include "app/shell/MainWindow.h"
#include "audio/display/LevelDisplay.h"
#include "audio/output/VirtualWaveOut.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "playback/TestWav.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvr;
using namespace qvr::test;

namespace {

// Fixture that runs the whole program on a virtual wave-out device; Start must run first, and the
// accessors below need the program it makes.
class Player : public testing::Test {
protected:
    Player() : cwd_(QDir::currentPath()) {}
    ~Player() override
    {
        // The program goes first, while the wave-out system it may still use is installed; then
        // the system is removed and the working directory saved at construction is restored, so a
        // change from one test does not reach the next.
        program_.reset();
        SetWaveOutSystem(nullptr);
        QDir::setCurrent(cwd_);
    }

    // Capture keeps what is played, for the Captured() check; Volume false stands for a machine
    // with no sound card, as in the last test.
    void Start(TVirtualWaveOutOptions options = {.Volume = true, .Speed = 2, .Capture = true})
    {
        auto system = std::make_unique<TVirtualWaveOutSystem>(options);
        device_ = system.get();
        // Installed before the program is made, so the start-up sound-card check sees this device.
        SetWaveOutSystem(std::move(system));
        program_ = std::make_unique<TProgram>(home_.path(), TStartOptions{});
        Window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window()));
    }
    // A catalogue row and its file: `ms` of voice in `format`.
    QString AddRecording(int ms, const TdeWaveFormat& format = PlaybackPcmBlock())
    {
        // Each row is dated 100 s earlier than the one before; the length is stored in whole
        // seconds, so 40 ms gives 0.
        Catalogue->AddRecording(QDateTime::currentDateTime().addSecs(-100 * ++rows_), ms / 1000, QString());
        const QString file = StorageDir() + Catalogue->CurrentFileName + ".wav";
        QDir().mkpath(StorageDir());
        // ms * 8 samples: 2000 ms gives the 16000 that the first test finds in DisplayPcm and the
        // capture.
        EXPECT_TRUE(WriteWav(file, format, VoicePcm(ms * 8)));
        return file;
    }

    TfmQvr& Window() { return program_->MainWindow(); }
    TPlayerControls& P() { return program_->Player(); }
    TMediaPlayer& Mplayer() { return P().Mplayer1; }
    TMainActions& A() { return Window().Actions; }
    bool Idle()
    {
        // Idle needs every part of the stopped state at once: the tick timer off, Play up, the
        // slider disabled at 0, the player NotReady and no pending wind.
        return !P().Timer2.isActive() && !Window().Playsb1->isChecked() && !Window().TrackBar1->isEnabled() &&
               Window().TrackBar1->value() == 0 && Mplayer().Mode() == TMPModes::NotReady && !P().Repositioned;
    }
    bool WaitIdle(int ms = 8000) { return QTest::qWaitFor([&] { return Idle(); }, ms); }
    // Colours in the columns from `from` (a share of the width) to the right edge.
    int TraceColours(double from = 0)
    {
        // One colour over the whole area means a blank display; `from` 0.9 looks only at the last
        // tenth, to show that the trace reached the right edge.
        QSet<QRgb> colours;
        const QImage& bitmap = Window().pBox->DisplayBitmap();
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = int(bitmap.width() * from); x < bitmap.width(); ++x) colours.insert(bitmap.pixel(x, y));
        return static_cast<int>(colours.size());
    }

    QTemporaryDir home_;
    TScriptedPrompts prompts_;
    TVirtualWaveOutSystem* device_ = nullptr;
    std::unique_ptr<TProgram> program_;
    int rows_ = 0;
    QString cwd_;
};

TEST_F(Player, PlaysTheRecordingToItsEndWithAMovingTrace)
{
    Start();
    AddRecording(2000);
    ASSERT_TRUE(A().Play1->isEnabled());
    ASSERT_TRUE(Window().Playsb1->isEnabled());
    QTest::mouseClick(Window().Playsb1, Qt::LeftButton);
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Playing);
    EXPECT_TRUE(Window().Playsb1->isChecked());
    EXPECT_TRUE(P().Timer2.isActive());
    EXPECT_TRUE(Window().TrackBar1->isEnabled());
    // While playing, recording and both wind buttons are off; they come back when playback ends,
    // as checked below.
    for (QObject* off : std::initializer_list<QObject*>{A().Record1, A().TrayRecord, A().Previous1, A().Next1})
        EXPECT_FALSE(off->property("enabled").toBool()) << off->objectName().toStdString();
    EXPECT_FALSE(Window().RecSb1->isEnabled());
    EXPECT_EQ(P().DisplayPcm.size(), 16000);
    EXPECT_TRUE(fmMonitor->Lines().contains("-- Playback file"));

    // The slider runs 0 to 1000, so 200 is a fifth of the way; the time label then reads position
    // / length.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window().TrackBar1->value() > 200; }, 5000));
    EXPECT_EQ(Window().lbTime->text(), PlayTimeText(Mplayer().Position(), 2000));
    EXPECT_TRUE(Window().lbTime->text().endsWith(" / 0:02"));
    EXPECT_EQ(Window().pBox->DisplayBitmap().width(), Window().Panel3->width());
    EXPECT_GT(TraceColours(0.9), 1) << "the trace is drawn across the whole display";
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Window().PauseSb1->isChecked());
    EXPECT_TRUE(A().Record1->isEnabled());
    EXPECT_TRUE(Window().RecSb1->isEnabled());
    EXPECT_EQ(TraceColours(), 1) << "cleared at the end";
    EXPECT_EQ(Window().lbTime->text(), "0:00 / 0:00");
    // The device got exactly the recording's samples, none twice and none dropped.
    EXPECT_EQ(device_->Captured(), VoicePcm(16000)) << "every sample of the recording was played, once";
    EXPECT_TRUE(prompts_.Shown.isEmpty());
}

TEST_F(Player, PauseStopsTheTraceAndPlayGoesOn)
{
    Start({.Volume = true, .Speed = 1});
    AddRecording(4000);
    A().Play1->trigger();
    // Speed 1 here, so positions move in step with the waits below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mplayer().Position() >= 300; }, 5000));
    QTest::mouseClick(Window().PauseSb1, Qt::LeftButton);
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Paused);
    EXPECT_TRUE(Window().PauseSb1->isChecked());
    EXPECT_FALSE(Window().Playsb1->isChecked());
    EXPECT_FALSE(P().Timer2.isActive());
    EXPECT_TRUE(A().Previous1->isEnabled());
    EXPECT_TRUE(Window().NextSb1->isEnabled());
    const std::int64_t at = Mplayer().Position();
    QTest::qWait(150);
    // While paused the position does not move.
    EXPECT_EQ(Mplayer().Position(), at);
    // A second click on Pause leaves it down; only Play resumes.
    QTest::mouseClick(Window().PauseSb1, Qt::LeftButton);
    EXPECT_TRUE(Window().PauseSb1->isChecked());
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Paused);

    A().Play1->trigger();
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Playing);
    EXPECT_TRUE(Window().Playsb1->isChecked());
    EXPECT_FALSE(Window().PauseSb1->isChecked());
    // Winding is off again once playing resumes.
    EXPECT_FALSE(A().Next1->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mplayer().Position() > at + 100; }, 5000));

    A().Stop1->trigger();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(fmMonitor->Lines().last(), "-- Playback stopped");
}

TEST_F(Player, WindingMovesOneSixtiethAClickAndRepeatsWhileHeld)
{
    Start({.Volume = true, .Speed = 1});
    AddRecording(30000);
    A().Play1->trigger();
    A().Pause1->trigger();
    // A 30000 ms recording: WindStep is 30000 / 60 = 500 ms, so six clicks move 3000 and one
    // Rewind click takes back 500.
    ASSERT_EQ(Mplayer().Length(), 30000);
    const std::int64_t start = Mplayer().Position();
    for (int i = 0; i < 6; ++i) QTest::mouseClick(Window().NextSb1, Qt::LeftButton);
    EXPECT_EQ(P().WindStep, 500);
    EXPECT_TRUE(P().Repositioned);
    EXPECT_EQ(Mplayer().Position(), start + 3000);
    // The slider shows the new place on its 0 to 1000 scale as soon as it is wound, before Play.
    EXPECT_EQ(Window().TrackBar1->value(), std::lround(1000.0 * (start + 3000) / 30000));
    A().Previous1->trigger();
    EXPECT_EQ(Mplayer().Position(), start + 2500);

    // Held down, Rewind repeats every 100 ms; the click on release adds one.
    QTest::mousePress(Window().PrevSb1, Qt::LeftButton);
    EXPECT_TRUE(P().RewindHeld);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mplayer().Position() <= start + 1500; }, 3000));
    QTest::mouseRelease(Window().PrevSb1, Qt::LeftButton);
    EXPECT_FALSE(P().RewindHeld);
    const std::int64_t moved = start + 2500 - Mplayer().Position();
    EXPECT_GE(moved, 1500);
    EXPECT_EQ(moved % 500, 0);
    QTest::qWait(250);
    EXPECT_EQ(start + 2500 - Mplayer().Position(), moved) << "no repeat after the release";

    // Play resumes from the wound place.
    const std::int64_t there = Mplayer().Position();
    A().Play1->trigger();
    // Play clears Repositioned and starts from the wound place; 400 ms allows for the time taken
    // to start.
    EXPECT_FALSE(P().Repositioned);
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Playing);
    EXPECT_GE(Mplayer().Position(), there);
    EXPECT_LT(Mplayer().Position(), there + 400);
}

// Below 60 ms, length / 60 would be 0, so the step is 1 ms.
TEST_F(Player, ARecordingShorterThan60MsWindsByOne)
{
    Start({.Volume = true, .Speed = 1});
    AddRecording(40);
    A().Play1->trigger();
    A().Pause1->trigger();
    ASSERT_EQ(Mplayer().Length(), 40);
    A().Next1->trigger();
    EXPECT_EQ(P().WindStep, 1);
}

TEST_F(Player, ThePositionSliderSeeksWithSixPixelsOfMarginAtEachEnd)
{
    Start({.Volume = true, .Speed = 1});
    AddRecording(6000);
    QSlider* slider = Window().TrackBar1;
    A().Play1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mplayer().Position() >= 500; }, 5000));
    // x = 6 is the margin's inner edge, which maps to the start.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(6, slider->height() / 2));
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Playing);
    EXPECT_LT(Mplayer().Position(), 200);
    EXPECT_FALSE(P().Repositioned);

    A().Pause1->trigger();
    const std::int64_t paused = Mplayer().Position();
    // Paused, a click on the slider does not seek.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    EXPECT_EQ(Mplayer().Position(), paused) << "while not playing the slider does nothing";
    A().Play1->trigger();

    // width - 6 maps to the end, and playback then finishes at once.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 6, slider->height() / 2));
    EXPECT_EQ(Mplayer().Position(), 6000);
    ASSERT_TRUE(WaitIdle()) << "at the end the playback ends";
}

TEST_F(Player, TheVolumeSliderSetsBothChannelsOfTheVolumeDeviceFromTheStart)
{
    Start();
    ASSERT_NE(P().VolumeDevice, nullptr);
    // Before the slider is ever moved, the device plays at the level it shows.
    ASSERT_EQ(Window().TrackBar2->value(), 8);
    std::uint32_t atStart = 1;
    ASSERT_EQ(device_->GetVolume(0, atStart), acm::Ok);
    EXPECT_EQ(atStart, 0x7FFF7FFFu);
    const struct {
        int Slider;
        std::uint32_t Volume;
    } cases[] = {{16, 0xFFFFFFFF}, {1, 0x0FFF0FFF}, {0, 0}, {4, 0x3FFF3FFF}};
    for (const auto& c : cases) {
        Window().TrackBar2->setValue(c.Slider);
        std::uint32_t volume = 1;
        ASSERT_EQ(device_->GetVolume(0, volume), acm::Ok);
        EXPECT_EQ(volume, c.Volume) << "slider at " << c.Slider;
    }
}

// Clicks near the ends, inside the slider's margins, seek to the ends;
// while the handle is dragged the time shows where the release will go.
TEST_F(Player, TheWholePositionSliderSeeksAndTheTimeFollowsADrag)
{
    Start({.Volume = true, .Speed = 1});
    AddRecording(6000);
    QSlider* slider = Window().TrackBar1;
    const int y = slider->height() / 2;
    A().Play1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mplayer().Position() >= 1000; }, 5000));
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(1, y));
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Playing);
    // x = 1 is inside the left margin and still seeks to the very start.
    EXPECT_LT(Mplayer().Position(), 200) << "a click left of the margin seeks to the start";

    // A drag to three quarters: the time follows the mouse, not the playback.
    const int span = slider->width() - 2 * TPlayerControls::kSliderMargin;
    const int x = TPlayerControls::kSliderMargin + span * 3 / 4;
    // The expected time at three quarters of the span between the margins: 6000 * 3 / 4 = 4500 ms,
    // give or take rounding of x.
    const QString there = PlayTimeText(std::lround(6000.0 * (x - TPlayerControls::kSliderMargin) / span), 6000);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
    // A move with the left button held, sent straight to the slider, drags the handle without
    // releasing it.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    EXPECT_TRUE(P().PositionDragging);
    EXPECT_EQ(Window().lbTime->text(), there);
    // A tick during the drag must not replace the time the drag shows.
    P().Timer2Timer();
    EXPECT_EQ(Window().lbTime->text(), there) << "the tick leaves a dragged time alone";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_FALSE(P().PositionDragging);
    // Release seeks to the dragged place; 150 ms allows for rounding and for time played since.
    EXPECT_NEAR(double(Mplayer().Position()), 4500, 150);

    // width - 1 is inside the right margin and seeks to the end.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    EXPECT_EQ(Mplayer().Position(), 6000) << "a click right of the margin seeks to the end";
    ASSERT_TRUE(WaitIdle());
}

TEST(PlayTime, MinutesAndSecondsOrHoursPastAnHour)
{
    const struct {
        std::int64_t Position, Length;
        const char* Text;
    } cases[] = {{0, 0, "0:00 / 0:00"},
                 {999, 2999, "0:00 / 0:02"},
                 {61500, 605000, "1:01 / 10:05"},
                 {3599999, 3599999, "59:59 / 59:59"},
                 {65000, 3600000, "0:01:05 / 1:00:00"},
                 {4 * 3600000 + 61000, 10 * 3600000 + 1000, "4:01:01 / 10:00:01"}};
    // Under an hour of length both halves are m:ss; from 3600000 on both take h:mm:ss, even a
    // position under a minute (0:01:05).
    for (const auto& c : cases) EXPECT_EQ(PlayTimeText(c.Position, c.Length), c.Text);
    // The widest text for a length, for sizing the label: two-digit minutes below an hour, h:mm:ss
    // from an hour on.
    EXPECT_EQ(WidestPlayTimeText(605000), "00:00 / 00:00");
    EXPECT_EQ(WidestPlayTimeText(3600000), "0:00:00 / 0:00:00");
}

// The file is cut short while it plays: one message, and the player is idle
// again (not "playing" with a position that stands still).
TEST_F(Player, AFileCutShortWhilePlayingStopsThePlayerWithOneMessage)
{
    Start({.Volume = true, .Speed = 1});
    const QString file = AddRecording(4000);
    A().Play1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mplayer().Position() >= 200; }, 5000));
    // Keeps a plain 44-byte WAV header and 4000 bytes of data; at the 8 samples per ms
    // AddRecording writes, that is 500 ms, which Length shows on the replay below.
    ASSERT_TRUE(QFile::resize(file, 44 + 4000));
    ASSERT_TRUE(WaitIdle(5000));
    // One message only, even though playback fails while running.
    ASSERT_EQ(prompts_.Messages().size(), 1) << prompts_.Messages().join('\n').toStdString();
    const QString message = prompts_.Messages()[0];
    EXPECT_TRUE(message.startsWith("\"Mplayer1.play\" Error num 348.")) << message.toStdString();
    // The message's first line names the file.
    EXPECT_TRUE(message.section('\n', 0, 0).contains(file));
    EXPECT_TRUE(Window().RecSb1->isEnabled());
    // Recording and the level menu are back, as after any stop.
    EXPECT_TRUE(A().mnLevel->isEnabled());

    // The shortened file plays again, to its new end.
    prompts_.Shown.clear();
    A().Play1->trigger();
    EXPECT_EQ(Mplayer().Length(), 500);
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(prompts_.Shown.isEmpty());
}

TEST_F(Player, PlayWhilePlayingChangesNothing)
{
    Start({.Volume = true, .Speed = 1});
    AddRecording(3000);
    // Started from the tray action; the button and Play1 below must not start the file a second
    // time, which the single "-- Playback file" line confirms.
    A().TrayPlay->trigger();
    ASSERT_EQ(Mplayer().Mode(), TMPModes::Playing);
    QTest::mouseClick(Window().Playsb1, Qt::LeftButton);  // a click on a pressed button
    A().Play1->trigger();
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Playing);
    EXPECT_TRUE(Window().Playsb1->isChecked());
    EXPECT_EQ(fmMonitor->Lines().count("-- Playback file"), 1);
    A().TrayStop->trigger();
    EXPECT_TRUE(Idle());
}

TEST_F(Player, AFileThatIsMissingOrCannotBeDecodedIsReported)
{
    Start();
    const QString file = AddRecording(1000);
    QFile::remove(file);
    A().Play1->trigger();
    // The program's text, then where it looked and what to do.
    ASSERT_EQ(prompts_.Messages().size(), 1);
    const QStringList lines = prompts_.Messages()[0].split('\n');
    ASSERT_EQ(lines.size(), 2);
    // First line is the program's own text; the second says where it looked and points to the
    // Storage page of the settings.
    EXPECT_EQ(lines[0], '"' + file + "\" file does not exist");
    EXPECT_TRUE(lines[1].startsWith("Quorvel looked in the folder " + QFileInfo(file).absolutePath() + ": "))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("\"Storage\" page of the settings"));
    EXPECT_FALSE(Window().Playsb1->isChecked());
    EXPECT_EQ(Mplayer().Mode(), TMPModes::NotReady);
    EXPECT_TRUE(A().Record1->isEnabled());

    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Content that is not audio fails in the conversion, with its own message and the player left
    // NotReady.
    bad.write("not a recording");
    bad.close();
    prompts_.Shown.clear();
    A().Play1->trigger();
    EXPECT_EQ(prompts_.Messages(), QStringList{"Error was created during pcm conversion"});
    EXPECT_FALSE(Window().Playsb1->isChecked());
    EXPECT_EQ(Mplayer().Mode(), TMPModes::NotReady);
}

TEST_F(Player, StopEndsAWoundPlayback)
{
    Start({.Volume = true, .Speed = 1});
    AddRecording(5000);
    A().Play1->trigger();
    // Paused then wound, so Repositioned is set; Stop must still clear everything, the wind
    // included.
    A().Pause1->trigger();
    A().Next1->trigger();
    ASSERT_TRUE(P().Repositioned);
    QTest::mouseClick(Window().StopSb1, Qt::LeftButton);
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Window().PauseSb1->isChecked());
    EXPECT_FALSE(A().Next1->isEnabled());
}

TEST_F(Player, TheExternalPlayerGetsTheFileAsItsOnlyArgument)
{
    Start();
    const QString file = AddRecording(1000);
    const QString script = home_.filePath("player.sh");
    const QString out = home_.filePath("player.out");
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // The script writes its argument count, then each argument on its own line, so the expected
    // output is "1" and the file path.
    s.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(out).toUtf8());
    s.close();
    s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fmSettings->cbExtPlayer = true;
    fmSettings->edExtPlayer = script;
    // With the external player set, the built-in player stays NotReady.
    A().Play1->trigger();
    EXPECT_TRUE(fmMonitor->Lines().contains("-- External MediaPlayer playback"));
    EXPECT_EQ(Mplayer().Mode(), TMPModes::NotReady);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(out).size() > 0; }, 5000));
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(o.readAll()), "1\n" + file + "\n");

    // A path that does not exist gives one message.
    fmSettings->edExtPlayer = home_.filePath("no such player");
    A().Play1->trigger();
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].startsWith("Cannot start the media player"));
}

TEST_F(Player, WithoutASoundCardTheUserIsToldAndPlaybackStillRuns)
{
    // No volume device: the start-up check tells the user once, and VolumeDevice stays null.
    Start({.Volume = false, .Speed = 4});
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].startsWith(TPlayerControls::kNoSoundCard + "\nNo sound server answered"));
    EXPECT_EQ(P().VolumeDevice, nullptr);
    // With no volume device, moving the volume slider does nothing.
    Window().TrackBar2->setValue(3);  // no device: nothing happens
    AddRecording(500);
    // Playback still runs to the end without a volume device.
    A().Play1->trigger();
    EXPECT_EQ(Mplayer().Mode(), TMPModes::Playing);
    EXPECT_TRUE(WaitIdle());
}

}  // namespace
