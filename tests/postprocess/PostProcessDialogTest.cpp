// The volume-level and voice-equaliser dialogs on recordings in files:
// open, Apply (and what has been applied so far), listen, Save into the
// recording's own coding (read back by sox), also while listening and when
// nothing is left of the audio, a save that cannot replace the file, closing
// with changes not saved, and what the buttons do while an Apply lets the
// user interface run.

#include "audio/AudioTestSupport.h"
#include "audio/RiffAudioWriter.h"
#include "audio/acm/AcmTypes.h"
#include "audio/output/VirtualWaveOut.h"
#include "audio/playback/PlaybackEngine.h"
#include "playback/TestWav.h"
#include "postprocess/VoEqzerForm.h"
#include "postprocess/VolLevelForm.h"
#include "postprocess/VolumeLevel.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>

using namespace qvr;
using namespace qvr::test;

namespace {

// A mutable byte span over the array, for ApplyVolume and EqualiseVoice to change in place;
// non-const data() detaches the array, so only this copy is written. The span is valid only while
// the array is not resized.
std::span<std::uint8_t> Samples(QByteArray& pcm)
{
    return {reinterpret_cast<std::uint8_t*>(pcm.data()), static_cast<std::size_t>(pcm.size())};
}

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    // An unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A second of silence, two seconds of quiet speech, a second of silence,
// two seconds of loud speech, a second of silence.
QByteArray QuietAndLoudSpeech()
{
    // 8000 + 16000 + 8000 + 16000 + 8000 = 56000 samples, seven seconds at 8 kHz.
    const QByteArray voice = VoicePcm(16000);
    QByteArray quiet = voice;
    // The quiet copy keeps a quarter of each sample's distance from 127, so 183 becomes 127 + 14 =
    // 141.
    for (char& s : quiet) s = static_cast<char>(127 + (std::uint8_t(s) - 127) / 4);
    const QByteArray silence(8000, char(127));
    return silence + quiet + silence + voice + silence;
}

class PostProcessDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        SetWaveOutSystem(std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Speed = 4}));
        // The global fmAudio points at this fixture's audio_ while the test runs; TearDown clears
        // it before audio_ is destroyed.
        fmAudio = &audio_;
    }
    void TearDown() override
    {
        fmAudio = nullptr;
        SetWaveOutSystem(nullptr);
    }

    // Creates any folders named in name, such as "calls/rec.wav", writes the recording there and
    // returns its path; a failed write is reported without stopping the test.
    QString Recording(const TdeWaveFormat& format, const QByteArray& pcm, const QString& name = "rec.wav")
    {
        const QString file = dir_.filePath(name);
        QDir().mkpath(QFileInfo(file).path());
        EXPECT_TRUE(WriteWav(file, format, pcm));
        return file;
    }
    // What the dialogs load from `file`.
    QByteArray Loaded(const QString& file)
    {
        // A separate TfmAudio loads the file, so audio_, which the dialogs use, is left alone.
        TfmAudio other;
        QBuffer pcm;
        pcm.open(QIODevice::ReadWrite);
        EXPECT_NO_THROW(other.LoadPcm(file, pcm));
        return pcm.data();
    }
    static QByteArray Decoded(const QString& file)
    {
        QByteArray out;
        // Sox decodes to raw unsigned 8-bit mono, the form the dialogs hold.
        EXPECT_TRUE(Sox({"-D", file, "-t", "raw", "-e", "unsigned-integer", "-b", "8", "-c", "1", "-"}, &out));
        return out;
    }
    // Runs `action` from the event loop once Apply's progress bar shows
    // `percent` or more, as a click the user makes meanwhile.
    static void AtProgress(TPostProcessForm& dialog, int percent, const std::function<void()>& action)
    {
        // The flag is shared by every copy of the lambda, so the action runs once even though the
        // bar goes on changing. The queued connection makes it run from the event loop, so it runs
        // only while Apply lets the event loop turn.
        auto fired = std::make_shared<bool>(false);
        QObject::connect(
            dialog.Gauge1, &QProgressBar::valueChanged, &dialog,
            [=](int value) {
                if (value >= percent && !*fired) {
                    *fired = true;
                    action();
                }
            },
            Qt::QueuedConnection);
    }

    QTemporaryDir dir_;
    TScriptedPrompts prompts_;
    TfmAudio audio_;
};

// One recording coding: the format written, the encoding name sox must report, and the least
// signal-to-noise ratio in dB of the saved file against the applied PCM.
struct TCoding {
    const char* Name;
    TdeWaveFormat Format;
    const char* SoxEncoding;
    double MinSnr;  // of the saved file against the applied PCM; 99: exact
};

class VolumeLevelSaves : public PostProcessDialogs, public testing::WithParamInterface<TCoding> {};

TEST_P(VolumeLevelSaves, TheRaisedRecordingInItsOwnCoding)
{
    // Unlike the playback tests, a missing sox fails this test rather than skipping it.
    ASSERT_TRUE(HaveSox()) << "scripts/setup.sh installs sox";
    const TCoding& c = GetParam();
    const QString file = Recording(c.Format, VoicePcm(16000));
    // The expected result is made separately, by applying +100 % to what the dialog will load.
    QByteArray expected = Loaded(file);
    ApplyVolume(Samples(expected), 100);

    TfmVolLevel dialog;
    // The handler stands in for the dialog's run once OpenForFile shows fmVolLevel, and what it
    // returns stands for the dialog's result.
    prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Volume level");
        EXPECT_EQ(dialog.Label1->text(), "0%");
        EXPECT_FALSE(dialog.btnApply->isEnabled());
        EXPECT_FALSE(dialog.btnSave->isEnabled());
        EXPECT_FALSE(dialog.Gauge1->isVisible());
        // Moving the slider off 0 % enables Apply and updates the label.
        dialog.trb->setValue(100);
        EXPECT_EQ(dialog.Label1->text(), "100%");
        EXPECT_TRUE(dialog.btnApply->isEnabled());

        std::vector<int> progress;
        bool enabledMeanwhile = false;
        QObject::connect(dialog.Gauge1, &QProgressBar::valueChanged, &dialog, [&](int value) {
            progress.push_back(value);
            // Records whether the dialog was enabled at any progress step; it must stay disabled
            // for the whole of Apply.
            enabledMeanwhile = enabledMeanwhile || dialog.isEnabled();
        });
        dialog.btnApply->click();
        // The progress must go 1, 2, … 100 in steps of one, then back to 0: 101 values.
        std::vector<int> want(100);
        std::iota(want.begin(), want.end(), 1);
        want.push_back(0);  // reset at the end
        EXPECT_EQ(progress, want) << "every 1 %";
        EXPECT_FALSE(enabledMeanwhile) << "only the progress changes during Apply";
        EXPECT_TRUE(dialog.isEnabled());
        EXPECT_FALSE(dialog.Gauge1->isVisible());
        EXPECT_TRUE(dialog.btnSave->isEnabled());
        EXPECT_EQ(dialog.PcmStream->data(), expected);

        dialog.btnSave->click();
        // After a save there is nothing new to save, so Save is disabled.
        EXPECT_FALSE(dialog.btnSave->isEnabled());
        dialog.btnClose->click();
        return dialog.result();
    };
    dialog.OpenForFile(file);
    EXPECT_EQ(prompts_.Shown, QStringList{"dialog: fmVolLevel"});
    // Once OpenForFile returns, the dialog no longer holds a PCM stream.
    EXPECT_FALSE(dialog.PcmStream) << "the PCM goes with the dialog";

    EXPECT_EQ(SoxInfo("-e", file), c.SoxEncoding);
    EXPECT_EQ(SoxInfo("-r", file), "8000");
    const QByteArray decoded = Decoded(file);
    const qsizetype stored = std::min(decoded.size(), expected.size());
    // At most one 505-sample block may be missing from the saved file.
    EXPECT_GE(stored, expected.size() - 505);
    if (c.MinSnr >= 99) EXPECT_EQ(decoded.left(stored), expected.left(stored));
    else EXPECT_GT(SnrDb(expected.left(stored), decoded.left(stored)), c.MinSnr);
}

INSTANTIATE_TEST_SUITE_P(
    EachRecordingCoding, VolumeLevelSaves,
    testing::Values(TCoding{"Pcm8", PlaybackPcmBlock(), "Unsigned Integer PCM", 99},
                    TCoding{"MuLaw", G711(acm::TagMuLaw, 8000, 1), "u-law", 25},
                    TCoding{"ImaAdpcm", ImaAdpcmBlock(), "IMA ADPCM", 12}),
    [](const testing::TestParamInfo<TCoding>& info) { return info.param.Name; });

TEST_F(PostProcessDialogs, ASaveThatCannotReplaceTheFileKeepsTheRecordingAndThePcm)
{
    // The recording lies in its own "calls" folder, so the folder can be swapped below.
    const QString file = Recording(PlaybackPcmBlock(), VoicePcm(8000), "calls/rec.wav");
    const QByteArray before = FileBytes(file);
    const QString calls = dir_.filePath("calls");
    const QString moved = dir_.filePath("calls-moved");

    TfmVolLevel dialog;
    prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
        dialog.trb->setValue(-50);
        dialog.btnApply->click();
        // The folder turns into a file: nothing can be written beside the
        // recording, whoever runs the test.
        EXPECT_TRUE(QDir().rename(calls, moved));
        QFile blocker(calls);
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        dialog.btnSave->click();
        EXPECT_EQ(prompts_.Messages().size(), 1);
        // The message's first line names the file that could not be saved.
        EXPECT_EQ(prompts_.Messages().value(0).section('\n', 0, 0),
                  "Error was created during " + file + " file saving");
        EXPECT_TRUE(dialog.btnSave->isEnabled()) << "the PCM can be saved again";
        // The recording, now in the renamed folder, is unchanged, and nothing was left beside it.
        EXPECT_EQ(FileBytes(moved + "/rec.wav"), before);
        EXPECT_EQ(QDir(moved).entryList(QDir::Files), QStringList{"rec.wav"}) << "nothing left beside it";

        EXPECT_TRUE(QFile::remove(calls));
        EXPECT_TRUE(QDir().rename(moved, calls));
        // With the folder back in place the same PCM saves and Save is disabled.
        dialog.btnSave->click();
        EXPECT_FALSE(dialog.btnSave->isEnabled());
        return QDialog::Rejected;
    };
    QByteArray expected = Loaded(file);
    ApplyVolume(Samples(expected), -50);
    dialog.OpenForFile(file);
    // Only the one failure message was shown, and the file now holds the -50 % result.
    EXPECT_EQ(prompts_.Messages().size(), 1);
    EXPECT_EQ(Loaded(file), expected);
}

TEST_F(PostProcessDialogs, ARecordingThatCannotBeDecodedOpensNoDialog)
{
    const QString file = dir_.filePath("rec.wav");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a recording");
    f.close();
    TfmVolLevel volume;
    // Both dialogs are tried on a file that cannot be decoded; each shows the conversion error
    // instead of its dialog and keeps no PCM.
    volume.OpenForFile(file);
    TfmVoEqzer equaliser;
    equaliser.OpenForFile(file);
    EXPECT_EQ(prompts_.Shown, QStringList({"error: Error was created during pcm conversion",
                                           "error: Error was created during pcm conversion"}));
    EXPECT_FALSE(volume.PcmStream);
    EXPECT_FALSE(equaliser.PcmStream);
}

TEST_F(PostProcessDialogs, PlayRunsToTheEndOrUntilStopAndClosingStopsIt)
{
    const QString file = Recording(PlaybackPcmBlock(), VoicePcm(8000));
    TfmVoEqzer dialog;
    prompts_.DialogHandlers["fmVoEqzer"] = [&](QDialog&) {
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Voice equalizer");
        EXPECT_TRUE(dialog.btnApply->isEnabled());
        EXPECT_FALSE(dialog.btnSave->isEnabled());
        EXPECT_EQ(dialog.tbPlay->toolTip(), "Play");
        EXPECT_EQ(dialog.tbStop->toolTip(), "Stop");
        // Play stays pressed while the output runs and is released when playback reaches the end.
        dialog.tbPlay->click();
        EXPECT_TRUE(dialog.tbPlay->isChecked());
        EXPECT_TRUE(audio_.AudioOut.Active());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.tbPlay->isChecked(); }, 5000)) << "released at the end";
        EXPECT_FALSE(audio_.AudioOut.Active());

        dialog.tbPlay->click();
        // Stop ends the output at once, and Play is released within 2 s.
        dialog.tbStop->click();
        EXPECT_FALSE(audio_.AudioOut.Active());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.tbPlay->isChecked(); }, 2000));

        dialog.tbPlay->click();
        // Returning while playback runs closes the dialog mid-play; afterwards output, Play button
        // and Timer1 must all be stopped.
        return QDialog::Rejected;  // closed while it plays
    };
    dialog.OpenForFile(file);
    EXPECT_FALSE(audio_.AudioOut.Active());
    EXPECT_FALSE(dialog.tbPlay->isChecked());
    EXPECT_FALSE(dialog.Timer1.isActive());
}

// While the equaliser's Apply lets the user interface run: Apply does not
// start again, Save (enabled by the Apply before) waits and saves the
// finished result, Play plays.
TEST_F(PostProcessDialogs, TheEqualisersButtonsDuringApply)
{
    const QString file = Recording(PlaybackPcmBlock(), QuietAndLoudSpeech());
    const QByteArray before = FileBytes(file);
    QByteArray expected = Loaded(file);
    // The expected PCM is equalised twice, as by the two Apply clicks in the handler; the second
    // pass's runs are kept to compare with the dialog's LastApply.
    EqualiseVoice(Samples(expected));
    const TEqualisation twice = EqualiseVoice(Samples(expected));
    ASSERT_GE(twice.Runs.size(), 2u);

    TfmVoEqzer dialog;
    bool applyEnabled = true;
    bool secondApplyChanged = true;
    bool playing = false;
    QByteArray fileAtSave;
    prompts_.DialogHandlers["fmVoEqzer"] = [&](QDialog&) {
        dialog.show();
        // The first Apply runs before AtProgress is connected, so the action fires only during the
        // second Apply, at 30 % or more.
        dialog.btnApply->click();
        AtProgress(dialog, 30, [&] {
            EXPECT_TRUE(dialog.Applying());
            applyEnabled = dialog.btnApply->isEnabled();
            // Still classifying: nothing changed yet, and a second Apply (as
            // a click that slipped through) changes nothing either.
            const QByteArray pcm = dialog.PcmStream->data();
            // Calling the click handler directly gets past the disabled button, as a click that
            // slipped through would.
            dialog.btnApplyClick();
            secondApplyChanged = dialog.PcmStream->data() != pcm;
            dialog.btnSave->click();
            fileAtSave = FileBytes(file);
            dialog.tbPlay->click();
            playing = audio_.AudioOut.Active();
        });
        dialog.btnApply->click();
        EXPECT_FALSE(applyEnabled);
        EXPECT_FALSE(secondApplyChanged);
        EXPECT_TRUE(playing);
        // The file read at the moment Save was clicked still held the original bytes; the save
        // came only after Apply ended.
        EXPECT_EQ(fileAtSave, before) << "Save waited for the end of Apply";
        EXPECT_EQ(dialog.PcmStream->data(), expected) << "equalised twice";
        EXPECT_EQ(dialog.LastApply.Runs.size(), twice.Runs.size());
        EXPECT_FALSE(dialog.btnSave->isEnabled()) << "saved";
        EXPECT_TRUE(dialog.btnApply->isEnabled());
        dialog.btnClose->click();
        return dialog.result();
    };
    dialog.OpenForFile(file);
    EXPECT_TRUE(prompts_.Messages().isEmpty());
    // After the dialog, the file holds the twice-equalised PCM and no playback is left running.
    EXPECT_EQ(Loaded(file), expected);
    EXPECT_FALSE(audio_.AudioOut.Active());
}

// A close asked for during Apply (the close button, the window's own close
// or Escape) waits until the PCM is complete, then asks about the changes.
TEST_F(PostProcessDialogs, ClosingDuringApplyWaitsForItsEnd)
{
    const QString file = Recording(PlaybackPcmBlock(), QuietAndLoudSpeech());
    // The result each dialog must end with: equalised once for the equaliser, raised by 60 % for
    // the volume dialog.
    QByteArray equalised = Loaded(file);
    EqualiseVoice(Samples(equalised));
    QByteArray louder = Loaded(file);
    ApplyVolume(Samples(louder), 60);

    TfmVoEqzer equaliser;
    TfmVolLevel volume;
    struct TCase {
        TPostProcessForm* Dialog;
        std::function<void()> Close;
        QByteArray Expected;
    };
    // Three ways to close during Apply: the equaliser's Close button, the equaliser's window
    // close, and the volume dialog's window close.
    for (const TCase& c : {TCase{&equaliser, [&] { equaliser.btnClose->click(); }, equalised},
                           TCase{&equaliser, [&] { equaliser.close(); }, equalised},
                           TCase{&volume, [&] { volume.close(); }, louder}}) {
        TPostProcessForm& dialog = *c.Dialog;
        bool visibleAfterClose = false;
        prompts_.DialogHandlers[dialog.objectName()] = [&](QDialog&) {
            dialog.show();
            // The volume dialog's Apply needs its slider off 0 %; 60 matches louder.
            volume.trb->setValue(60);
            AtProgress(dialog, 40, [&] {
                c.Close();
                visibleAfterClose = dialog.isVisible();
            });
            // Discard is the answer to the save question asked once Apply has ended.
            prompts_.AskAnswers = {TPromptButton::Discard};
            dialog.btnApply->click();
            // Right after the close request, during Apply, the dialog was still visible.
            EXPECT_TRUE(visibleAfterClose);
            EXPECT_EQ(prompts_.Shown.last(), "ask: Save the changes to " + file + "?");
            EXPECT_FALSE(dialog.isVisible()) << "closed once Apply ended";
            EXPECT_EQ(dialog.PcmStream->data(), c.Expected);
            return dialog.result();
        };
        dialog.OpenForFile(file);
        // Each dialog gives up its PCM when OpenForFile returns.
        EXPECT_FALSE(dialog.PcmStream);
    }
}

// The slider starts again from 0 % after each Apply, and the dialog says
// what the Applies so far add up to.
TEST_F(PostProcessDialogs, EachApplyStartsFromNoChangeAndTheTotalIsShown)
{
    const QString file = Recording(PlaybackPcmBlock(), VoicePcm(8000));
    QByteArray expected = Loaded(file);
    TfmVolLevel dialog;
    prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
        dialog.show();
        EXPECT_EQ(dialog.lbApplied->text(), "");
        const struct {
            int Percent;
            const char* Applied;
        } steps[] = {{50, "applied: +50 %"}, {50, "applied: +125 %"}, {-20, "applied: +80 %"}, {-50, "applied: -10 %"}};
        for (const auto& step : steps) {
            dialog.trb->setValue(step.Percent);
            dialog.btnApply->click();
            // The same step is applied to expected, so it follows the dialog's PCM step by step.
            ApplyVolume(Samples(expected), step.Percent);
            EXPECT_EQ(dialog.trb->value(), 0);
            EXPECT_EQ(dialog.Label1->text(), "0%");
            EXPECT_FALSE(dialog.btnApply->isEnabled()) << "nothing to apply until the slider moves";
            EXPECT_EQ(dialog.lbApplied->text(), step.Applied);
        }
        EXPECT_EQ(dialog.PcmStream->data(), expected);
        dialog.btnSave->click();
        return QDialog::Rejected;
    };
    dialog.OpenForFile(file);
    EXPECT_EQ(Loaded(file), expected);
    // Opening the file again must show an empty total.
    prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
        EXPECT_EQ(dialog.lbApplied->text(), "") << "a new start for the next recording";
        return QDialog::Rejected;
    };
    dialog.OpenForFile(file);
}

// Close, the window's close button and Escape ask before applied changes
// that were not saved are dropped; a save that fails keeps the dialog open.
TEST_F(PostProcessDialogs, ClosingWithChangesNotSavedAsksToSaveThem)
{
    const QString file = Recording(PlaybackPcmBlock(), VoicePcm(8000));
    const QByteArray original = Loaded(file);
    QByteArray louder = original;
    ApplyVolume(Samples(louder), 50);
    TfmVolLevel dialog;
    const struct {
        const char* Name;
        std::function<void()> Close;
        TPromptButton Answer;
        bool SaveFails;
        bool Closed;
        // The file contents each case must leave: the original, or the +50 % result if the save
        // went through.
        const QByteArray& Saved;
    } cases[] = {
        {"Cancel", [&] { dialog.btnClose->click(); }, TPromptButton::Cancel, false, false, original},
        {"Discard", [&] { dialog.close(); }, TPromptButton::Discard, false, true, original},
        {"Save that fails", [&] { dialog.btnClose->click(); }, TPromptButton::Save, true, false, original},
        {"Save", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }, TPromptButton::Save, false, true, louder},
    };
    for (const auto& c : cases) {
        // The original recording is written again before each case, since the Save case changes
        // it.
        ASSERT_TRUE(WriteWav(file, PlaybackPcmBlock(), original));
        prompts_.Shown.clear();
        prompts_.AskAnswers = {c.Answer};
        bool closed = false;
        prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
            dialog.show();
            dialog.trb->setValue(50);
            dialog.btnApply->click();
            // Pointing the dialog at a file in a folder that does not exist makes the save fail,
            // so one message is shown and the dialog stays open.
            if (c.SaveFails) dialog.EditedFile = dir_.filePath("gone/rec.wav");
            c.Close();
            closed = !dialog.isVisible();
            return QDialog::Rejected;
        };
        dialog.OpenForFile(file);
        ASSERT_GE(prompts_.Shown.size(), 2) << c.Name;
        // The first entry is the dialog itself; the second must be the save question naming the
        // edited file.
        EXPECT_EQ(prompts_.Shown[1], "ask: Save the changes to " + dialog.EditedFile + "?") << c.Name;
        EXPECT_EQ(prompts_.Messages().size(), c.SaveFails ? 1 : 0) << c.Name;
        EXPECT_EQ(closed, c.Closed) << c.Name;
        EXPECT_EQ(Loaded(file), c.Saved) << c.Name;
    }
}

// Save while the result plays: the preview goes on to its end.
TEST_F(PostProcessDialogs, SaveWhileTheResultPlaysKeepsItPlaying)
{
    // A capturing device replaces the fixture's one, so what was played can be checked; TearDown
    // clears it as before.
    auto system = std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Speed = 4, .Capture = true});
    TVirtualWaveOutSystem& device = *system;
    SetWaveOutSystem(std::move(system));
    const QString file = Recording(PlaybackPcmBlock(), VoicePcm(4 * 8000));
    TfmVolLevel dialog;
    prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
        dialog.show();
        dialog.trb->setValue(-30);
        dialog.btnApply->click();
        dialog.tbPlay->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !device.Captured().isEmpty(); }, 5000));
        dialog.btnSave->click();
        EXPECT_FALSE(dialog.btnSave->isEnabled()) << "saved";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.tbPlay->isChecked(); }, 8000));
        const QByteArray& pcm = dialog.PcmStream->data();
        // The device may get more than the PCM, but must begin with all of it in order, so the
        // save neither restarted nor cut the preview.
        EXPECT_GE(device.Captured().size(), pcm.size());
        EXPECT_TRUE(device.Captured().startsWith(pcm)) << "every sample played, once, in order";
        return QDialog::Rejected;
    };
    dialog.OpenForFile(file);
    EXPECT_TRUE(prompts_.Messages().isEmpty());
}

// An IMA ADPCM recording shorter than one block decodes to no PCM; saved, it
// is a complete file with no audio, not an error.
TEST_F(PostProcessDialogs, SavingARecordingWithNoWholeBlockWritesTheHeaderAlone)
{
    const QString file = dir_.filePath("short.wav");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TdeRIFFAudioWriter writer(f);
        writer.SetFormat(ImaAdpcmBlock());
        // 100 bytes is less than one ADPCM block, so decoding yields no PCM.
        const QByteArray partOfABlock(100, char(0x11));
        writer.Write(partOfABlock.constData(), int(partOfABlock.size()));
    }
    TfmVolLevel dialog;
    prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
        // The dialog opens with empty PCM, yet Apply and Save both go through.
        EXPECT_EQ(dialog.PcmStream->size(), 0);
        dialog.trb->setValue(20);
        dialog.btnApply->click();
        dialog.btnSave->click();
        EXPECT_FALSE(dialog.btnSave->isEnabled()) << "saved";
        return QDialog::Rejected;
    };
    dialog.OpenForFile(file);
    EXPECT_TRUE(prompts_.Messages().isEmpty()) << prompts_.Messages().join('\n').toStdString();
    const QByteArray saved = FileBytes(file);
    // 48 bytes with a RIFF size of 48 - 8 = 40: 12 bytes of RIFF header, 8 of fmt header and 20 of
    // fmt body put "data" at offset 40, and its size field at 44 is 0.
    ASSERT_EQ(saved.size(), 48);
    EXPECT_EQ(saved.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(saved.constData() + 4), 40u);
    EXPECT_EQ(saved.mid(40, 4), "data");
    EXPECT_EQ(qFromLittleEndian<quint32>(saved.constData() + 44), 0u);
    // The saved file loads again, to empty PCM.
    EXPECT_TRUE(Loaded(file).isEmpty()) << "it opens again";
}

}  // namespace
