// "Save as...": the marked recordings (or the current one) exported into a
// folder in the format chosen, read back by sox; an existing file is only
// replaced when the user says so; a missing recording stops it all.

#include "../audio/AudioTestSupport.h"
#include "app/SaveAsActions.h"
#include "library/LibraryFixture.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

using namespace qvr;
using namespace qvr::test;

namespace {

class SaveAsTest : public LibraryFixture {
protected:
    // The actions object was built on *window_ and *library_, so it is destroyed before Stop() is
    // called on the fixture.
    ~SaveAsTest() override
    {
        saveAs_.reset();
        Stop();
    }
    // Rows with 2 s IMA ADPCM recordings, as a modem records them; the first current.
    void StartWithRecordings(int count)
    {
        Start();
        saveAs_ = std::make_unique<TSaveAsActions>(*window_, *library_);
        // The source is 16000 16-bit samples, which is 2 seconds at 8000 Hz. Each sample goes in
        // low byte first, so the PCM block reads it little-endian.
        std::vector<std::uint8_t> pcm;
        for (int i = 0; i < 16000; ++i) {
            // An amplitude of 8000 stays well inside the int16 range, and the sine advances 0.35
            // radians per sample.
            const auto s = static_cast<std::int16_t>(8000 * std::sin(i * 0.35));
            pcm.push_back(static_cast<std::uint8_t>(s & 0xFF));
            pcm.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
        // The PCM is converted to IMA ADPCM and wrapped as WAV bytes. Every row's file gets these
        // same bytes.
        const QByteArray wav = WavBytes(ImaAdpcmBlock(), ConvertAll(PcmBlock(8000, 16, 1), ImaAdpcmBlock(), pcm));
        for (int i = 0; i < count; ++i) {
            // Rows are named "A", "B" and so on. Each file name is read while its row is current,
            // so files_[i] belongs to row i.
            Add(QString(QChar('A' + i)));
            files_ << Wav(Cat().CurrentFileName);
            Touch(files_.back(), wav);
        }
        // This leaves row 0 current, so a Save as without marks exports row 0.
        Cat().Recordings().First();
        // The export folder is not created here, so a test can check that it stays absent.
        out_ = home_.File("shared");
    }
    // The dialog answered with `format` into the folder out_.
    void Answer(TExportFormat format, int kbps = 0)
    {
        // The handler is stored by dialog name and captures format and kbps by value, so it
        // outlives this call. A kbps of 0 leaves the form's own bit rate.
        prompts_.DialogHandlers["SaveAsForm"] = [this, format, kbps](QDialog&) {
            TSaveAsForm& form = saveAs_->Form;
            form.SelectFormat(format);
            if (kbps) form.seKbps->setValue(kbps);
            form.edFolder->setText(out_);
            return QDialog::Accepted;
        };
    }
    // Gives the expected export path: the recording's base name plus the extension, inside out_.
    // For example, row 0 with "mp3" gives out_/<base>.mp3.
    QString Out(int row, const char* ext) const
    {
        return out_ + "/" + QFileInfo(files_[row]).completeBaseName() + "." + ext;
    }

    std::unique_ptr<TSaveAsActions> saveAs_;
    QStringList files_;
    QString out_;
};

TEST_F(SaveAsTest, TheMarkedRecordingsAreSavedInTheChosenFormatFromTheMenuAndThePopUp)
{
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed";
    StartWithRecordings(3);
    EXPECT_TRUE(List().PopupMenu()->actions().contains(Actions().SaveAs1));
    EXPECT_TRUE(Actions().SaveAs1->isEnabled());
    // Row 0, which is current, and row 2 are marked by toggling their Id; row 1 stays unmarked.
    Cat().SelectedIds.Toggle(Cat().Recordings().FieldText("Id"));
    Cat().Recordings().MoveTo(2);
    Cat().SelectedIds.Toggle(Cat().Recordings().FieldText("Id"));
    Answer(TExportFormat::Mp3, 24);
    Actions().SaveAs1->trigger();

    EXPECT_TRUE(prompts_.Messages().isEmpty()) << prompts_.Messages().join('\n').toStdString();
    for (const int row : {0, 2}) {
        // sox reads back each export's rate and length, which must match the 8000 Hz, 2 s source
        // within 0.25 s.
        EXPECT_EQ(SoxInfo("-r", Out(row, "mp3")), "8000");
        EXPECT_NEAR(SoxInfo("-D", Out(row, "mp3")).toDouble(), 2.0, 0.25);
    }
    EXPECT_FALSE(QFile::exists(Out(1, "mp3"))) << "only the marked ones";
    // The marks are cleared once the export is done.
    EXPECT_TRUE(Cat().SelectedIds.IsEmpty());
    // The recordings themselves are untouched.
    for (const QString& f : files_) EXPECT_TRUE(QFile::exists(f));

    // Without marks, the current row alone; from the pop-up menu.
    Cat().Recordings().MoveTo(1);
    Answer(TExportFormat::Flac);
    Actions().SaveAs1->trigger();
    // sox reports the file type of the single export made from current row 1.
    EXPECT_EQ(SoxInfo("-t", Out(1, "flac")), "flac");
    EXPECT_FALSE(QFile::exists(Out(0, "flac")));
}

TEST_F(SaveAsTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    StartWithRecordings(2);
    QDir().mkpath(out_);
    Touch(Out(0, "opus"), "mine");
    Touch(Out(1, "opus"), "mine too");
    Cat().SelectedIds.Toggle(Cat().Recordings().FieldText("Id"));
    Cat().Recordings().MoveTo(1);
    Cat().SelectedIds.Toggle(Cat().Recordings().FieldText("Id"));
    Answer(TExportFormat::Opus);
    // The answers are used in prompt order: row 0's replace question gets No and row 1's gets Yes.
    prompts_.ConfirmAnswers = {false, true};
    Actions().SaveAs1->trigger();
    EXPECT_EQ(home_.Read("shared/" + QFileInfo(Out(0, "opus")).fileName()), "mine");
    QFile replaced(Out(1, "opus"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    // Only the replaced file now starts with the Ogg page marker "OggS".
    EXPECT_TRUE(replaced.read(4) == "OggS");
    EXPECT_EQ(prompts_.Shown.filter("confirm:").size(), 2);
}

TEST_F(SaveAsTest, AMissingRecordingOrACancelSavesNothing)
{
    StartWithRecordings(2);
    Answer(TExportFormat::Wav16);
    // With row 0 current, its recording is deleted first. The error stops everything, so not even
    // the folder is made.
    QFile::remove(files_[0]);
    Actions().SaveAs1->trigger();
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].startsWith("Nothing was saved")) << prompts_.Messages()[0].toStdString();
    EXPECT_FALSE(QDir(out_).exists());

    Cat().Recordings().MoveTo(1);
    // A rejected dialog also leaves the folder uncreated.
    prompts_.DialogHandlers["SaveAsForm"] = [](QDialog&) { return QDialog::Rejected; };
    Actions().SaveAs1->trigger();
    EXPECT_FALSE(QDir(out_).exists());
}

TEST_F(SaveAsTest, TheDialogOffersOpusForSpeechAndKeepsEachFormatsBitRate)
{
    StartWithRecordings(1);
    TSaveAsForm& form = saveAs_->Form;
    // Opus at 16 kbps is the default. FLAC has no bit rate (0, spin box off), and MP3 starts at 32
    // but keeps 48 across a switch away and back.
    EXPECT_EQ(form.Choice().Format, TExportFormat::Opus);
    EXPECT_EQ(form.Choice().Kbps, 16);
    form.SelectFormat(TExportFormat::Flac);
    EXPECT_FALSE(form.seKbps->isEnabled());
    EXPECT_EQ(form.Choice().Kbps, 0);
    form.SelectFormat(TExportFormat::Mp3);
    EXPECT_EQ(form.Choice().Kbps, 32);
    form.seKbps->setValue(48);
    form.SelectFormat(TExportFormat::Opus);
    form.SelectFormat(TExportFormat::Mp3);
    EXPECT_EQ(form.Choice().Kbps, 48);
    form.edFolder->clear();
    // An empty folder field disables OK.
    EXPECT_FALSE(form.BtnOk->isEnabled());
}

}  // namespace
