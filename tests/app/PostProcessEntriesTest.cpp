// The main window's "Volume level" and "Voice equalizer" entries, in the
// program as a start makes it: each opens its dialog on the selected
// recording, draws it in the level display and writes its log line.

#include "app/ProgramEntry.h"
#include "app/shell/MainWindow.h"
#include "audio/display/LevelDisplay.h"
#include "audio/output/VirtualWaveOut.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "playback/TestWav.h"
#include "postprocess/VoEqzerForm.h"
#include "postprocess/VolLevelForm.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::test;

namespace {

// Fixture: each test starts a fresh program on an empty temporary home, with the dialogs answered
// by scripted prompts instead of a user.
class PostProcessEntries : public testing::Test {
protected:
    // The current folder is saved here and restored in the destructor, so a test whose program
    // changes folder leaves later tests where they began.
    PostProcessEntries() : cwd_(QDir::currentPath())
    {
        // The virtual wave-out system is installed before the program is built, so the program is
        // constructed with it in place.
        SetWaveOutSystem(std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Speed = 4}));
        program_ = std::make_unique<TProgram>(home_.path(), TStartOptions{});
    }
    ~PostProcessEntries() override
    {
        // Teardown runs in reverse: the program goes first, while its wave-out system still
        // exists, then the system is cleared, then the folder is restored.
        program_.reset();
        SetWaveOutSystem(nullptr);
        QDir::setCurrent(cwd_);
    }
    QString AddRecording(const QByteArray& pcm)
    {
        // The catalogue row is dated 100 seconds back; CurrentFileName then names that row, and
        // the WAV written under the storage folder carries the same name.
        Catalogue->AddRecording(QDateTime::currentDateTime().addSecs(-100), 2, QString());
        const QString file = StorageDir() + Catalogue->CurrentFileName + ".wav";
        // The fresh home may lack the storage folder; mkpath makes it so WriteWav has a place to
        // write.
        QDir().mkpath(StorageDir());
        EXPECT_TRUE(WriteWav(file, ImaAdpcmBlock(), pcm));
        return file;
    }
    TfmQvr& Window() { return program_->MainWindow(); }
    // Counts the distinct pixel colours in the level display bitmap: a drawn recording adds
    // colours to the blank display, so a count above the blank one means something is drawn.
    int DisplayColours()
    {
        QSet<QRgb> colours;
        const QImage& bitmap = Window().pBox->DisplayBitmap();
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x) colours.insert(bitmap.pixel(x, y));
        return int(colours.size());
    }

    QString cwd_;
    QTemporaryDir home_;
    // Each dialog is answered by the handler registered under its object name, and every dialog
    // shown is recorded in Shown as "dialog: <name>".
    TScriptedPrompts prompts_;
    std::unique_ptr<TProgram> program_;
};

TEST_F(PostProcessEntries, EachEntryOpensItsDialogOnTheSelectedRecording)
{
    const QString file = AddRecording(VoicePcm(16000));
    struct TEntry {
        QAction* Action;
        const char* Dialog;
        const char* LogLine;
    };
    // Each case pairs a menu action with the object name of the dialog it must open and the exact
    // log line it must write, spelling included.
    for (const TEntry& e : {TEntry{Window().Actions.mnLevel, "fmVolLevel", "-- Volume level clicked"},
                            TEntry{Window().Actions.mnEqualizer, "fmVoEqzer", "-- Voice equilizer clicked"}}) {
        ASSERT_TRUE(e.Action->isEnabled()) << e.Dialog;
        QString opened;
        const int clear = DisplayColours();
        int shown = 0;
        // The handler runs while the dialog is open, so it captures the edited file and the
        // display as they are then; returning Rejected closes the dialog.
        prompts_.DialogHandlers[e.Dialog] = [&](QDialog& dialog) {
            opened = static_cast<TPostProcessForm&>(dialog).EditedFile;
            shown = DisplayColours();
            return QDialog::Rejected;
        };
        e.Action->trigger();
        EXPECT_EQ(opened, file) << e.Dialog;
        EXPECT_GT(shown, clear) << "the recording drawn in the level display";
        // Once the dialog has returned, the display must be back to the blank colour count.
        EXPECT_EQ(DisplayColours(), clear) << "and cleared with the dialog";
        EXPECT_TRUE(fmMonitor->Lines().contains(e.LogLine)) << e.LogLine;
        EXPECT_EQ(prompts_.Shown.last(), QStringLiteral("dialog: ") + e.Dialog);
    }
    EXPECT_TRUE(prompts_.Messages().isEmpty());
}

TEST_F(PostProcessEntries, WithoutARecordingTheEntriesOpenNothing)
{
    // The catalogue is empty here, so neither entry may show a dialog, yet the equalizer entry
    // still logs its click.
    Window().Actions.mnLevel->trigger();
    Window().Actions.mnEqualizer->trigger();
    EXPECT_TRUE(prompts_.Shown.isEmpty());
    EXPECT_TRUE(fmMonitor->Lines().contains("-- Voice equilizer clicked"));
}

TEST_F(PostProcessEntries, VolumeLevelSavesTheRecordingTheListShows)
{
    const QString file = AddRecording(VoicePcm(16000));
    prompts_.DialogHandlers["fmVolLevel"] = [&](QDialog&) {
        // Inside the dialog: slider to 50, Apply, then Save; after the save the Save button is
        // greyed out.
        fmVolLevel->trb->setValue(50);
        fmVolLevel->btnApply->click();
        fmVolLevel->btnSave->click();
        EXPECT_FALSE(fmVolLevel->btnSave->isEnabled());
        return QDialog::Rejected;
    };
    // The bytes are read before the entry runs, so the comparison below proves that Save rewrote
    // the file; an unreadable file gives an empty array.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Window().Actions.mnLevel->trigger();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), before);
    EXPECT_TRUE(prompts_.Messages().isEmpty());
}

}  // namespace
