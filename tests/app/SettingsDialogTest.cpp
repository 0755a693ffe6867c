// The settings dialog on a fixed qvr.ini: what it shows, what OK writes and
// Cancel restores, the rules that enable its controls, its choosers, the
// storage folder and the run-at-log-on entry.

#include "app/settings/RetentionPage.h"
#include "app/settings/SettingsDialog.h"
#include "app/settings/SettingsRules.h"
#include "app/settings/StorageFolder.h"
#include "FormatChoice.h"
#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "library/list/SelectFolderForm.h"
#include "log/Monitor.h"
#include "platform/Autostart.h"
#include "platform/ColorNumber.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStorageInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::test;

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Builds a coding record with a fixed sample rate of 8000. CodingLine turns it into text such as
// "SIGNED PCM 8bit 8000Hz".
TCompressionRec Coding(const char* name, const char* bps, const char* vsm)
{
    TCompressionRec r;
    r.Name = QString::fromLatin1(name);
    r.bps = QString::fromLatin1(bps);
    r.vsr = QStringLiteral("8000");
    r.VsmCommand = QString::fromLatin1(vsm);
    return r;
}

// A set-up voice modem on COM3 and the user's earlier choices.
const char* const kIni =
    "[Modem]\r\n"
    "port=3\r\n"
    "baudrate=2\r\n"
    "FlowControl=1\r\n"
    "Model=Test Voice Modem\r\n"
    "ForCallerId=at+vcid=1\r\n"
    "SpeakerVol=at+vgt=100\r\n"
    "RecGain=at+vgr=90\r\n"
    "VoiceCompression=at+vsm=1,8000\r\n"
    "[Params]\r\n"
    "Voicefeatures=1\r\n"
    "Timeout=3\r\n"
    "Compression=1\r\n"
    "AutoRecord=1\r\n"
    "DiscTime=7\r\n"
    "RejectCall=0\r\n"
    "RejectRings=4\r\n"
    "CallerID=1\r\n"
    "StartUp=0\r\n"
    "ExtPlayer=1\r\n"
    "Player=/usr/bin/mpv\r\n"
    "wavDir=%1\r\n"
    "[Monitor]\r\n"
    "PlayTrace=0\r\n"
    "RecordTrace=1\r\n"
    "Points=5\r\n"
    "BackColor=255\r\n"
    "TraceColor=65280\r\n"
    "[Fonts]\r\n"
    "FontName=DejaVu Sans\r\n"
    "FontSize=9\r\n"
    "FontColor=0\r\n";

// Each test gets a fresh home holding kIni and three codings, plus a dialog over new live
// settings. The globals fmMonitor and fmSettings point at the fixture's objects for the dialog's
// lifetime.
class SettingsDialogTest : public testing::Test {
protected:
    // XDG_CONFIG_HOME is redirected into the home, so the autostart entry lands there. The earlier
    // value is restored in the destructor.
    SettingsDialogTest() : config_(QDir(home.Path()).filePath("config"))
    {
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_.toUtf8());
        // %1 becomes the home's "calls/" path. That folder does not exist yet and lies inside the
        // program folder, so OK stores it as "calls/".
        home.Write("qvr.ini", QString::fromLatin1(kIni).arg(home.File("calls/")).toUtf8());
        IniFile->UpdateFile();
        // The stored VoiceCompression at+vsm=1,8000 matches the second coding, so cbVsm opens at
        // index 1. ADPCM at index 2 is the coding that a later test has refused at OK.
        EXPECT_TRUE(WriteCompressionRecords(home.File("Compressions.d"),
                                            {Coding("SIGNED PCM", "8", "at+vsm=0,8000"),
                                             Coding("UNSIGNED PCM", "8", "at+vsm=1,8000"),
                                             Coding("ADPCM", "2", "at+vsm=140,8000")}));
        // Voice features are on; one test turns them off before showing the dialog.
        VoiceFeatures = true;
        monitor = std::make_unique<TfmMonitor>(home.File("Events.log"));
        fmMonitor = monitor.get();
        settings = std::make_unique<TfmSettings>(FormatDescription);
        fmSettings = settings.get();
        // The dialog edits *settings directly, and the engine reads those live settings.
        dialog = std::make_unique<TSettingsDialog>(*settings, modem, nullptr);
        // Ok() clears this flag first, so each check sees only the latest click.
        QObject::connect(dialog.get(), &QDialog::accepted, [this] { accepted = true; });
    }
    // The dialog goes first, before the globals it was given are cleared. The variable is unset
    // again if it was unset before.
    ~SettingsDialogTest() override
    {
        dialog.reset();
        fmSettings = nullptr;
        fmMonitor = nullptr;
        if (savedConfig_.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", savedConfig_);
    }

    // What the file holds now (a fresh reader, not the program's object).
    QString Stored(const char* section, const char* key) const
    {
        // A new reader over the file on disk, so only what was actually written shows. "<absent>"
        // marks a missing key.
        return TIniFile(home.File("qvr.ini")).ReadString(section, key, "<absent>");
    }
    QByteArray File() const { return home.Read("qvr.ini"); }
    void Page(QWidget* page) { dialog->PageControl1->setCurrentWidget(page); }
    void Ok()
    {
        accepted = false;
        dialog->BtnOk->click();
    }

    TTestHome home;
    TScriptedPrompts prompts;
    QString config_;
    QByteArray savedConfig_;
    std::unique_ptr<TfmMonitor> monitor;
    std::unique_ptr<TfmSettings> settings;
    TfmModem modem;
    std::unique_ptr<TSettingsDialog> dialog;
    bool accepted = false;
};

TEST_F(SettingsDialogTest, ShowsTheFileAndTheLiveSettings)
{
    dialog->FormShow();
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->tsGeneral);
    EXPECT_TRUE(dialog->BtnCancel->isEnabled());
    EXPECT_EQ(dialog->Label1->text(), "Test Voice Modem");
    EXPECT_EQ(dialog->Label2->text(), "Com 3");
    ASSERT_EQ(dialog->cbVsm->count(), 3);
    EXPECT_EQ(dialog->cbVsm->itemText(0), "SIGNED PCM 8bit 8000Hz");
    EXPECT_EQ(dialog->cbVsm->itemText(2), "ADPCM 2bit 8000Hz");
    // Index 1 comes from the stored VoiceCompression.
    EXPECT_EQ(dialog->cbVsm->currentIndex(), 1);
    EXPECT_TRUE(dialog->cbVsm->isEnabled());
    // baudrate=2 shows as 128000. The other tests use index 3 for 256000 and index 0 for 115200.
    EXPECT_EQ(dialog->cbBaudrate->currentText(), "128000");
    EXPECT_EQ(dialog->cbFlowCntr->currentText(), "Software");
    EXPECT_EQ(dialog->seTimeOut->value(), 3);
    EXPECT_EQ(dialog->SpkVolTr->value(), 100);
    EXPECT_EQ(dialog->RecGainTr->value(), 90);
    EXPECT_TRUE(dialog->cbExtPlayer->isChecked());
    EXPECT_TRUE(dialog->edExtPlayer->isEnabled());
    EXPECT_EQ(dialog->lbFormat->text(), FormatDescription(settings->RecordConvert.FormatOut()));
    EXPECT_EQ(dialog->lbFonts->text(), "DejaVu Sans");
    EXPECT_TRUE(dialog->cbCallerID->isEnabled());
    EXPECT_TRUE(dialog->cbCallerID->isChecked());
    EXPECT_FALSE(dialog->cbPlay->isChecked());
    // Points=5 shows as 2200. BackColor 255 is stored with red in the low byte, so it shows red.
    EXPECT_EQ(dialog->cbxPoints->currentText(), "2200");
    EXPECT_EQ(dialog->Shape3->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(dialog->seDiscTime->value(), 7);
    EXPECT_FALSE(dialog->cbRejectCall->isChecked());
    EXPECT_EQ(dialog->seRejectRings->value(), 4);
    EXPECT_EQ(dialog->edWavdir->text(), home.File("calls/"));
    EXPECT_TRUE(dialog->edWavdir->isReadOnly());

    // The controls edit the live settings themselves: the engine reads them.
    dialog->cbBaudrate->setCurrentIndex(3);
    dialog->seDiscTime->setValue(12);
    dialog->cbAutoMode->setChecked(false);
    EXPECT_EQ(fmSettings->cbBaudrate.Text(), "256000");
    EXPECT_EQ(fmSettings->seDiscTime.Value(), 12);
    EXPECT_FALSE(fmSettings->cbAutoMode);
}

TEST_F(SettingsDialogTest, OkWritesEveryKeyAndCancelRestoresTheFile)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSize(11);
    // Every control changed, as a user would.
    const auto change = [&] {
        dialog->FormShow();
        EXPECT_FALSE(dialog->FontChanged);
        Page(dialog->tsParameters);
        dialog->SpkVolTr->setValue(10);
        dialog->RecGainTr->setValue(200);
        dialog->cbVsm->setCurrentIndex(0);
        dialog->cbBaudrate->setCurrentIndex(3);
        dialog->cbFlowCntr->setCurrentIndex(2);
        dialog->seTimeOut->setValue(5);
        dialog->cbExtPlayer->click();
        dialog->cbPlay->setChecked(true);
        dialog->cbRecord->setChecked(false);
        dialog->cbxPoints->setCurrentIndex(9);
        // The colour answers are used in order: the first by the back colour button, the second by
        // the trace colour button.
        prompts.ColorAnswers = {QColor(0, 0, 128), QColor(255, 255, 0)};
        dialog->BtnBackColor->click();
        dialog->BtnTraceColor->click();
        EXPECT_EQ(dialog->Shape4->palette().color(QPalette::Window), QColor(255, 255, 0));
        dialog->cbAutoMode->click();
        dialog->seDiscTime->setValue(30);
        dialog->cbRejectCall->setChecked(true);
        dialog->seRejectRings->setValue(20);
        dialog->cbCallerID->setChecked(false);
        prompts.FontAnswers = {font};
        // The font button asks for a font and then a colour.
        prompts.ColorAnswers = {QColor(0, 0, 255)};
        dialog->FontsBtn->click();
        EXPECT_TRUE(dialog->FontChanged);
        EXPECT_EQ(dialog->lbFonts->text(), "DejaVu Serif");
    };

    change();
    const QByteArray before = File();
    // Cancel leaves the file unchanged and puts the file's values back into the live settings.
    dialog->BtnCancel->click();
    EXPECT_FALSE(accepted);
    EXPECT_EQ(File(), before) << "Cancel writes nothing";
    EXPECT_EQ(fmSettings->cbBaudrate.Text(), "128000") << "the live settings are the file's again";
    EXPECT_EQ(fmSettings->seDiscTime.Value(), 7);
    EXPECT_TRUE(fmSettings->cbAutoMode);
    EXPECT_EQ(fmSettings->Shape3, 255);
    EXPECT_EQ(fmSettings->Font.family(), "DejaVu Sans");
    EXPECT_EQ(fmSettings->FontColor, 0);

    change();
    Ok();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(prompts.Messages(), QStringList{});

    // Colours are stored as integers with red in the low byte: (0,0,128) gives 128<<16 = 8388608,
    // (255,255,0) gives 65535 and (0,0,255) gives 16711680. Points stores the index 9, and Player
    // stays even though ExtPlayer is off.
    const char* expected[][3] = {
        {"Modem", "SpeakerVol", "at+vgt=10"},    {"Modem", "RecGain", "at+vgr=200"},
        {"Modem", "VoiceCompression", "at+vsm=0,8000"}, {"Params", "Compression", "0"},
        {"Modem", "baudrate", "3"},              {"Modem", "FlowControl", "2"},
        {"Params", "ExtPlayer", "0"},            {"Params", "Player", "/usr/bin/mpv"},
        {"Fonts", "FontName", "DejaVu Serif"},   {"Fonts", "FontSize", "11"},
        {"Fonts", "FontColor", "16711680"},      {"Params", "Timeout", "5"},
        {"Monitor", "PlayTrace", "1"},           {"Monitor", "RecordTrace", "0"},
        {"Monitor", "Points", "9"},              {"Monitor", "BackColor", "8388608"},
        {"Monitor", "TraceColor", "65535"},      {"Params", "AutoRecord", "0"},
        {"Params", "DiscTime", "30"},            {"Params", "RejectCall", "1"},
        {"Params", "RejectRings", "20"},         {"Params", "StartUp", "0"},
        {"Params", "CallerID", "0"},
    };
    for (const auto& e : expected) EXPECT_EQ(Stored(e[0], e[1]), e[2]) << e[0] << "/" << e[1];
    EXPECT_EQ(Stored("Params", "wavDir"), "calls/") << "inside the program folder: relative to it";
    // OK also writes the chosen coding's codec format under "Modem compression".
    EXPECT_NE(Stored("Modem compression", "Bin"), "<absent>") << "the new coding's codec format";
    EXPECT_EQ(CurCompression.VsmCommand.Text(), "at+vsm=0,8000");
}

TEST_F(SettingsDialogTest, AGainTheModemRefusedStaysNone)
{
    // "none" means the modem refused the gain. The sliders move, but OK writes "none" back.
    IniFile->WriteString("Modem", "SpeakerVol", "none");
    IniFile->WriteString("Modem", "RecGain", "none");
    dialog->FormShow();
    Page(dialog->tsParameters);
    dialog->SpkVolTr->setValue(3);
    dialog->RecGainTr->setValue(4);
    Ok();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Stored("Modem", "SpeakerVol"), "none");
    EXPECT_EQ(Stored("Modem", "RecGain"), "none");
}

TEST_F(SettingsDialogTest, AGainThatIsNoNumberOpensAtTheMiddleAndIsLogged)
{
    // The gain has no number, so the slider opens at the middle of vgtMin..vgtMax: (0+15)/2 = 7
    // with integer division. A line is logged as well.
    IniFile->WriteString("Modem", "SpeakerVol", "at+vgt=loud");
    IniFile->WriteString("Modem", "vgtMin", "0");
    IniFile->WriteString("Modem", "vgtMax", "15");
    dialog->FormShow();
    EXPECT_EQ(dialog->SpkVolTr->value(), 7) << "the middle of the modem's range, not of 0-255";
    Page(dialog->tsParameters);
    EXPECT_EQ(dialog->SpkVolTr->maximum(), 15);
    EXPECT_EQ(dialog->SpkVolTr->value(), 7);
    EXPECT_TRUE(monitor->Lines().contains(
        "Modem/SpeakerVol \"at+vgt=loud\" is not a number: the slider is set to its middle"));
    dialog->SpkVolTr->setValue(7);
    Ok();
    EXPECT_EQ(Stored("Modem", "SpeakerVol"), "at+vgt=7");

    // Shown again: the range the page set is the slider's, its middle is 7.
    IniFile->WriteString("Modem", "SpeakerVol", "at+vgt=");
    dialog->FormShow();
    EXPECT_EQ(dialog->SpkVolTr->value(), 7);
}

TEST_F(SettingsDialogTest, TheParametersPageSetsTheSliderRangesAndMarks)
{
    // The stored 100 is above the 0 to 15 range, so the slider holds at 15. Its 16 values give
    // tick and label interval 1, while RecGain's 256 values give tick 8 and label 64.
    IniFile->WriteInteger("Modem", "vgtMin", 0);
    IniFile->WriteInteger("Modem", "vgtMax", 15);
    dialog->FormShow();
    EXPECT_EQ(dialog->SpkVolTr->maximum(), 15) << "the modem's range from the start";
    Page(dialog->tsParameters);
    EXPECT_EQ(dialog->SpkVolTr->minimum(), 0);
    EXPECT_EQ(dialog->SpkVolTr->maximum(), 15);
    EXPECT_EQ(dialog->SpkVolTr->value(), 15);
    EXPECT_EQ(dialog->SpkVolTr->tickInterval(), 1);
    EXPECT_EQ(dialog->SpkVolTr->property("labelInterval").toInt(), 1);
    EXPECT_EQ(fmSettings->SpkVolTr.Max(), 15);
    EXPECT_EQ(dialog->RecGainTr->maximum(), 255);
    EXPECT_EQ(dialog->RecGainTr->tickInterval(), 8);
    EXPECT_EQ(dialog->RecGainTr->property("labelInterval").toInt(), 64);
}

TEST(SettingsRules, SliderMarksFollowTheNumberOfValues)
{
    struct Case {
        int count;
        int label;
        int tick;
    };
    // The marks depend on the number of values: up to 16 every value, up to 32 every 2, up to 48
    // labels 8 and ticks 3, up to 64 labels 16 and ticks 4, up to 128 labels 32 and ticks 4, up to
    // 256 labels 64 and ticks 8. Counts of 0 or 257 get no marks.
    for (const Case& c : {Case{1, 1, 1}, Case{16, 1, 1}, Case{17, 2, 2}, Case{32, 2, 2}, Case{33, 8, 3},
                          Case{48, 8, 3}, Case{49, 16, 4}, Case{64, 16, 4}, Case{65, 32, 4}, Case{128, 32, 4},
                          Case{129, 64, 8}, Case{256, 64, 8}}) {
        const auto marks = SliderMarksFor(c.count);
        ASSERT_TRUE(marks) << c.count;
        EXPECT_EQ(marks->LabelInterval, c.label) << c.count;
        EXPECT_EQ(marks->TickFrequency, c.tick) << c.count;
    }
    EXPECT_FALSE(SliderMarksFor(0));
    EXPECT_FALSE(SliderMarksFor(257));
}

TEST(SettingsRules, GainSettingsAndTheDriveMeter)
{
    struct Case {
        const char* stored;
        bool none;
        int position;  // -1: not a number
    };
    // A bare number, or a number after a single "=", gives a position. "none" in either case sets
    // None. Empty text, a trailing letter or a second "=" gives no position.
    for (const Case& c : {Case{"at+vgt=128", false, 128}, Case{"200", false, 200}, Case{"none", true, -1},
                          Case{"at+vgr=NONE", true, -1}, Case{"at+vgt=", false, -1}, Case{"at+vgt=12a", false, -1},
                          Case{"at+vgt=1=2", false, -1}, Case{"", false, -1}}) {
        const TGainSetting g = ParseGainSetting(QString::fromLatin1(c.stored));
        EXPECT_EQ(g.None, c.none) << c.stored;
        EXPECT_EQ(g.Position.value_or(-1), c.position) << c.stored;
    }
    // UsedPercent(total, free) is the used share rounded down, so total 3 with 2 free gives 33. A
    // total of 0 or below gives nothing.
    EXPECT_EQ(UsedPercent(1000, 250), 75);
    EXPECT_EQ(UsedPercent(1000, 1000), 0);
    EXPECT_EQ(UsedPercent(3, 2), 33);
    EXPECT_FALSE(UsedPercent(0, 0)) << "an unknown volume leaves the meter alone";
    EXPECT_FALSE(UsedPercent(-1, 5));
    EXPECT_EQ(CodingLine(Coding("UNSIGNED PCM", "8", "")), "UNSIGNED PCM 8bit 8000Hz");
}

TEST_F(SettingsDialogTest, ACodingWithoutACodecFormatIsRefusedBeforeAnythingIsWritten)
{
    // The earlier Desc shows whether the old "Modem compression" section was overwritten.
    IniFile->WriteString("Modem compression", "Desc", "earlier");
    const QByteArray before = File();
    dialog->FormShow();
    // ADPCM has no codec format. The other changes show that none of them reaches the file when OK
    // is refused.
    dialog->cbVsm->setCurrentIndex(2);
    dialog->cbBaudrate->setCurrentIndex(0);
    dialog->seTimeOut->setValue(8);
    Ok();
    EXPECT_FALSE(accepted);
    ASSERT_EQ(prompts.Messages().size(), 1);
    const QStringList lines = prompts.Messages()[0].split('\n');
    ASSERT_EQ(lines.size(), 2);
    // The first line contains a \r. The second line lists only the codings that have a format.
    EXPECT_EQ(lines[0], "None Codec Format found to match modem compression\rChoose a different modem compression");
    EXPECT_EQ(lines[1], "Codings that can be recorded: SIGNED PCM 8bit 8000Hz, UNSIGNED PCM 8bit 8000Hz.");
    // The dialog turns to the Modem page so the user can pick another coding.
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->tsModem);
    EXPECT_EQ(File(), before) << "the profile in use is kept";

    // Cancel keeps it; another coding closes the dialog with it.
    dialog->BtnCancel->click();
    EXPECT_EQ(File(), before);
    dialog->FormShow();
    // Unsigned PCM has a format, so OK closes the dialog and rewrites the section.
    dialog->cbVsm->setCurrentIndex(1);
    Ok();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Stored("Modem", "VoiceCompression"), "at+vsm=1,8000");
    EXPECT_NE(Stored("Modem compression", "Desc"), "earlier");
}

TEST_F(SettingsDialogTest, WhenNoCodingCanBeRecordedOkSaysWhatToDo)
{
    // Only ADPCM codings, none of which has a codec format, and Compression points at the first.
    ASSERT_TRUE(WriteCompressionRecords(home.File("Compressions.d"), {Coding("ADPCM", "2", "at+vsm=140,8000"),
                                                                      Coding("ADPCM", "3", "at+vsm=141,8000")}));
    IniFile->WriteInteger("Params", "Compression", 0);
    const QByteArray before = File();
    dialog->FormShow();
    Ok();
    EXPECT_FALSE(accepted);
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].endsWith(
        "\nNone of this modem's codings can be recorded: Cancel keeps the settings in use, or \"Find modems\" "
        "sets up another modem."))
        << prompts.Messages()[0].toStdString();
    // Cancel stays enabled, so the user can leave with the settings in use.
    EXPECT_TRUE(dialog->BtnCancel->isEnabled());
    dialog->BtnCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(File(), before);
}

TEST_F(SettingsDialogTest, WithoutVoiceTheCodingsGainsAndAutomaticRecordingAreOff)
{
    dialog->FormShow();
    EXPECT_TRUE(dialog->cbAutoMode->isEnabled());
    EXPECT_TRUE(dialog->seDiscTime->isEnabled());
    // Unchecking auto mode disables the disconnect time and the reject controls, but not the
    // conditions group.
    dialog->cbAutoMode->click();
    EXPECT_FALSE(dialog->seDiscTime->isEnabled());
    EXPECT_FALSE(dialog->cbRejectCall->isEnabled());
    EXPECT_FALSE(dialog->seRejectRings->isEnabled());
    EXPECT_TRUE(dialog->gbConditions->isEnabled());
    dialog->BtnCancel->click();

    // Without voice the coding list is empty. OK chooses no coding, so the old VoiceCompression
    // remains.
    VoiceFeatures = false;
    dialog->FormShow();
    EXPECT_EQ(dialog->cbVsm->count(), 0);
    EXPECT_FALSE(dialog->cbVsm->isEnabled());
    EXPECT_FALSE(dialog->SpkVolTr->isEnabled());
    EXPECT_FALSE(dialog->RecGainTr->isEnabled());
    EXPECT_FALSE(dialog->cbAutoMode->isEnabled());
    EXPECT_FALSE(dialog->gbConditions->isEnabled());
    Ok();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(Stored("Modem", "VoiceCompression"), "at+vsm=1,8000") << "no coding chosen, none written";
}

TEST_F(SettingsDialogTest, WithoutAModemProfileTheModemPageSaysSo)
{
    // Without a Modem section there is no model, the port is empty and caller ID is greyed out. OK
    // writes no Modem section but keeps CallerID "1".
    IniFile->EraseSection("Modem");
    dialog->FormShow();
    EXPECT_EQ(dialog->Label1->text(), "No modem detected");
    EXPECT_EQ(dialog->Label2->text(), "Com ");
    EXPECT_FALSE(dialog->cbVsm->isEnabled());
    EXPECT_FALSE(dialog->cbCallerID->isEnabled());
    EXPECT_FALSE(dialog->cbCallerID->isChecked());
    Ok();
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(IniFile->SectionExists("Modem")) << "no baudrate or gain without a modem";
    EXPECT_EQ(Stored("Params", "CallerID"), "1") << "greyed out, the user's choice stays for the next modem";
}

TEST_F(SettingsDialogTest, TheRecordingFormatIsTestedAtOnceAndTakesEffectAtOk)
{
    const QByteArray inUse = fmSettings->RecordConvert.FormatOut().ToBytes();
    const QString inUseDescription = dialog->lbFormat->text();
    prompts.DialogHandlers["FormatChooser"] = ChooseMuLaw8000Mono;

    // Chosen, then cancelled: later calls keep the format in use.
    dialog->FormShow();
    const QByteArray before = File();
    // Choosing shows only the chooser. The label changes, but the live format and the file keep
    // the old values until OK.
    dialog->BtnChoose->click();
    EXPECT_EQ(prompts.Shown, QStringList{"dialog: FormatChooser"});
    EXPECT_NE(dialog->lbFormat->text(), inUseDescription) << "the page names the chosen format";
    EXPECT_EQ(fmSettings->RecordConvert.FormatOut().ToBytes(), inUse);
    EXPECT_EQ(File(), before);
    dialog->BtnCancel->click();
    EXPECT_EQ(fmSettings->RecordConvert.FormatOut().ToBytes(), inUse);
    EXPECT_EQ(File(), before);
    EXPECT_EQ(dialog->lbFormat->text(), inUseDescription);
    dialog->FormShow();
    // reject() is what Escape triggers, and the format in use stays.
    dialog->reject();  // Escape
    EXPECT_EQ(fmSettings->RecordConvert.FormatOut().ToBytes(), inUse);

    // Chosen, then OK.
    dialog->FormShow();
    dialog->BtnChoose->click();
    Ok();
    ASSERT_TRUE(accepted);
    const TdeWaveFormat chosen = fmSettings->RecordConvert.FormatOut();
    // Tag 7 is WAVE mu-law. The format's description and bytes are stored as Desc and Bin under
    // "File compression".
    EXPECT_EQ(chosen.FormatTag(), 7);
    EXPECT_EQ(chosen.SamplesPerSec(), 8000u);
    EXPECT_EQ(Stored("File compression", "Desc"), chosen.Description());
    QByteArray bin;
    TIniFile(home.File("qvr.ini")).ReadBinaryStream("File compression", "Bin", bin);
    EXPECT_EQ(bin, chosen.ToBytes());

    // A format the converter cannot make is refused and the one in use
    // stays. (Every format the chooser offers converts from the default
    // block: an input coding the codec layer lacks makes the test fail.)
    TdeWaveFormat unknownInput = DefaultBlock();
    unknownInput.SetFormatTag(0x55);
    // With this input the converter cannot make A-law, so the choice is refused with an error. The
    // label and OK keep the format chosen before.
    fmSettings->RecordConvert.SetFormatIn(unknownInput);
    prompts.DialogHandlers["FormatChooser"] = [](QDialog& d) {
        auto* tags = d.findChild<QComboBox*>("cbFormatTag");
        tags->setCurrentIndex(tags->findText("G.711 A-law"));
        return int(QDialog::Accepted);
    };
    dialog->FormShow();
    prompts.Shown.clear();
    dialog->BtnChoose->click();
    EXPECT_EQ(prompts.Shown,
              QStringList({"dialog: FormatChooser", "error: Error was created. Choose a different compression."}));
    EXPECT_EQ(dialog->lbFormat->text(), chosen.Description());
    Ok();
    EXPECT_EQ(fmSettings->RecordConvert.FormatOut().ToBytes(), chosen.ToBytes());
}

TEST_F(SettingsDialogTest, TheExternalPlayerIsChosenAndStoredAtOnce)
{
    // With the external player off, the path field and its button stay disabled until the box is
    // checked.
    IniFile->WriteBool("Params", "ExtPlayer", false);
    dialog->FormShow();
    EXPECT_FALSE(dialog->edExtPlayer->isEnabled());
    EXPECT_FALSE(dialog->Button2->isEnabled());
    dialog->cbExtPlayer->click();
    EXPECT_TRUE(dialog->Button2->isEnabled());
    // The chosen path goes to the live settings and the file at once, before OK.
    prompts.TextAnswers = {QStringLiteral("/usr/bin/vlc")};
    dialog->Button2->click();
    EXPECT_EQ(dialog->edExtPlayer->text(), "/usr/bin/vlc");
    EXPECT_EQ(fmSettings->edExtPlayer, "/usr/bin/vlc");
    EXPECT_EQ(Stored("Params", "Player"), "/usr/bin/vlc") << "before OK";
    // Choosing the player leaves the current directory in the program folder.
    EXPECT_EQ(QDir::currentPath(), AppDir);
    Ok();
    EXPECT_EQ(Stored("Params", "ExtPlayer"), "1");
}

TEST_F(SettingsDialogTest, TheStorageFolderIsChosenMeasuredAndMadeReady)
{
    // The folder chooser is reached through the global fmSelectFolder. It is set here and cleared
    // again after the click.
    TfmSelectFolder chooser;
    fmSelectFolder = &chooser;
    const QString chosen = home.File("recordings");
    ASSERT_TRUE(QDir().mkpath(chosen));
    prompts.DialogHandlers["fmSelectFolder"] = [&](QDialog&) {
        chooser.SelectPath(chosen);
        return int(QDialog::Accepted);
    };
    dialog->FormShow();
    Page(dialog->tsStorage);
    const QStorageInfo volume(home.Path());
    // Before any choice, the disk label names the root of the home's volume.
    EXPECT_EQ(dialog->Label18->text(), "Disk " + volume.rootPath()) << "the folder to come lies on the home's volume";
    dialog->sbWavDir->click();
    fmSelectFolder = nullptr;
    EXPECT_EQ(dialog->edWavdir->text(), chosen + "/");
    EXPECT_EQ(StorageDir(), chosen + "/");
    // The meter shows UsedPercent for that same volume.
    EXPECT_EQ(dialog->OvcMeter1->value(), *UsedPercent(volume.bytesTotal(), volume.bytesAvailable()));
    Ok();
    EXPECT_TRUE(accepted);
    // Inside the program folder: kept relative to it, so a copy of the folder keeps its own.
    EXPECT_EQ(Stored("Params", "wavDir"), "recordings/");
}

TEST_F(SettingsDialogTest, AMissingStorageFolderIsMadeAndAnUnwritableOneRefused)
{
    dialog->FormShow();
    // kIni's calls/ does not exist yet, and OK creates it.
    ASSERT_FALSE(QDir(home.File("calls")).exists());
    Ok();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(QDir(home.File("calls")).exists());

    struct Case {
        QString folder;
        QString message;
    };
    // A plain file here makes "plain-file/calls/" impossible to create.
    home.Write("plain-file", "x");
    // Not even root may create files in /proc.
    for (const Case& c : {Case{home.File("plain-file/calls/"), "Unable to create " + home.File("plain-file/calls/")},
                          Case{"/proc/", "Unable to write to /proc/"}}) {
        prompts.Shown.clear();
        dialog->FormShow();
        // The folder is set on the live settings directly. The Timeout change must not be written
        // either when OK is refused.
        fmSettings->edWavdir = c.folder;
        dialog->seTimeOut->setValue(1);
        Ok();
        EXPECT_FALSE(accepted) << c.folder.toStdString();
        ASSERT_EQ(prompts.Messages().size(), 1);
        // Only the first line of the message is compared.
        EXPECT_EQ(prompts.Messages()[0].section('\n', 0, 0), c.message);
        EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->tsStorage);
        EXPECT_EQ(Stored("Params", "wavDir"), "calls/") << "nothing written";
        EXPECT_EQ(Stored("Params", "Timeout"), "3");
    }
}

TEST_F(SettingsDialogTest, RunAtLogOnStartsThisProgramFolderAndSaysWhich)
{
    // The entry is written under the redirected XDG config home.
    const QString entry = config_ + "/autostart/quorvel.desktop";
    dialog->FormShow();
    // The folder label is hidden while the box is unchecked. Once checked, it shows AppDir as its
    // tooltip.
    EXPECT_FALSE(dialog->lbStartupFolder->isVisibleTo(dialog.get()));
    dialog->cbStartup->click();
    EXPECT_TRUE(dialog->lbStartupFolder->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->lbStartupFolder->toolTip(), AppDir);
    Ok();
    EXPECT_EQ(Stored("Params", "StartUp"), "1");
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_EQ(TStartUpEntry().StartedFolder(), AppDir);
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The Exec line runs this executable with --home, AppDir and STARTUP, formatted by
    // DesktopExecLine.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") +
                              DesktopExecLine({QCoreApplication::applicationFilePath(), "--home", AppDir, "STARTUP"}) +
                              "\n"))
        << text.toStdString();

    dialog->FormShow();
    EXPECT_TRUE(dialog->cbStartup->isChecked());
    // Unchecking the box and pressing OK removes the entry.
    dialog->cbStartup->click();
    Ok();
    EXPECT_EQ(Stored("Params", "StartUp"), "0");
    EXPECT_FALSE(QFile::exists(entry));

    // Another program folder's entry is that folder's: shown, and kept.
    QTemporaryDir other;
    // The entry now belongs to another folder: the box is unchecked, the label names that folder,
    // and OK leaves the entry in place.
    ASSERT_TRUE(TStartUpEntry().Start("STARTUP", other.path()));
    dialog->FormShow();
    EXPECT_FALSE(dialog->cbStartup->isChecked());
    EXPECT_TRUE(dialog->lbStartupFolder->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->lbStartupFolder->toolTip(), other.path());
    Ok();
    EXPECT_EQ(TStartUpEntry().StartedFolder(), other.path());
}

TEST_F(SettingsDialogTest, EscapeCancelsAndAFruitlessSearchKeepsTheProfile)
{
    dialog->FormShow();
    dialog->cbBaudrate->setCurrentIndex(0);
    dialog->reject();
    EXPECT_EQ(fmSettings->cbBaudrate.Text(), "128000") << "Escape is Cancel";

    dialog->FormShow();
    dialog->show();
    prompts.Shown.clear();
    const QByteArray before = File();
    const QString label = dialog->Label1->text();
    // A search that finds nothing reports it and says the profile is kept. Cancel stays on and the
    // file is unchanged.
    dialog->btnFindModems->click();  // no wizard here: nothing is found
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].startsWith("        No modem detected        \n")) << prompts.Messages()[0].toStdString();
    EXPECT_TRUE(prompts.Messages()[0].endsWith(" is kept.")) << "says that nothing changed";
    EXPECT_TRUE(dialog->BtnCancel->isEnabled()) << "a search that found nothing changed nothing";
    EXPECT_EQ(dialog->Label1->text(), label);
    EXPECT_EQ(File(), before) << "the profile stays";
    // The window's close button, as Escape: the dialog closes and what
    // was changed returns to the file.
    dialog->cbBaudrate->setCurrentIndex(0);
    dialog->seTimeOut->setValue(8);
    // Closing the window cancels, as Escape does, and puts the file's values back.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(fmSettings->cbBaudrate.Text(), "128000") << "the close button still cancels";
    EXPECT_EQ(fmSettings->seTimeOut.Value(), 3);
    EXPECT_EQ(Stored("Params", "Timeout"), "3");
}

}  // namespace

TEST_F(SettingsDialogTest, DesktopNoticesAreWrittenOnlyOnceTurnedOn)
{
    dialog->FormShow();
    // DesktopNotices is not written until the user first turns it on. After that, OK writes "1" or
    // "0" and the live setting follows.
    EXPECT_FALSE(dialog->cbNotices->isChecked()) << "off until the user turns them on";
    Ok();
    EXPECT_EQ(Stored("Params", "DesktopNotices"), "<absent>") << "a user who never turns them on keeps the file as it was";
    EXPECT_FALSE(fmSettings->cbNotices);

    dialog->FormShow();
    dialog->cbNotices->click();
    Ok();
    EXPECT_EQ(Stored("Params", "DesktopNotices"), "1");
    EXPECT_TRUE(fmSettings->cbNotices) << "the live setting follows at OK";

    dialog->FormShow();
    EXPECT_TRUE(dialog->cbNotices->isChecked());
    dialog->cbNotices->click();
    Ok();
    EXPECT_EQ(Stored("Params", "DesktopNotices"), "0");
    EXPECT_FALSE(fmSettings->cbNotices);
}

namespace {

TEST_F(SettingsDialogTest, RetentionIsOffUntilCheckedAndItsValuesAreStoredAtOk)
{
    dialog->FormShow();
    Page(dialog->tsStorage);
    TRetentionPage& page = *dialog->tsRetention;
    EXPECT_FALSE(page.cbDeleteOlder->isChecked());
    EXPECT_FALSE(page.cbKeepUnder->isChecked());
    Ok();
    ASSERT_TRUE(accepted);
    // The retention keys are not written until used. Once one is checked, OK writes DeleteOlder,
    // DeleteOlderDays and KeepUnder, and the next FormShow shows them again.
    EXPECT_EQ(Stored("Params", "DeleteOlder"), "<absent>") << "never used: not written";

    dialog->FormShow();
    page.cbDeleteOlder->setChecked(true);
    page.seDeleteOlderDays->setValue(200);
    Ok();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(Stored("Params", "DeleteOlder"), "1");
    EXPECT_EQ(Stored("Params", "DeleteOlderDays"), "200");
    EXPECT_EQ(Stored("Params", "KeepUnder"), "0");
    dialog->FormShow();
    EXPECT_TRUE(page.cbDeleteOlder->isChecked());
    EXPECT_EQ(page.seDeleteOlderDays->value(), 200);
}

}  // namespace
