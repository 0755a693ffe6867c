// "Settings..." in the running program on the simulated line: the modem
// stays on and records while the dialog shows, the settings apply to the
// next recording, the port is reopened only for a new serial line, and
// "Find modems" sets the modem up again.

#include "RecorderFixture.h"

#include "app/settings/SettingsDialog.h"
#include "FormatChoice.h"
#include "library/list/SelectFolderForm.h"
#include "setup/ModemWizardForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

using namespace qvr;
using namespace qvr::test;

namespace {

// Runs "sox --i -e" on the file and returns its trimmed output, waiting at most 30 s. The result
// is empty if sox gives no output.
QString SoxEncoding(const QString& file)
{
    QProcess sox;
    sox.start("sox", {"--i", "-e", file});
    sox.waitForFinished(30000);
    return QString::fromUtf8(sox.readAllStandardOutput()).trimmed();
}

// Runs the whole program against the simulated modem. The modal settings dialog is driven through
// prompts handlers, which run while it shows.
class SettingsCommand : public RecorderFixture {
protected:
    // The modem offers two codings; the profile records the first.
    void WriteTwoCodings()
    {
        // The first coding record read back is kept as the unsigned one. A copy with its own name,
        // cml and +VSM command follows it, so cbVsm index 1 picks the signed coding.
        WriteProfile(PlaybackPcmBlock());
        TCompressionRec unsignedPcm = ReadCompressionRecords(File("Compressions.d")).at(0);
        TCompressionRec signedPcm = unsignedPcm;
        signedPcm.Name = QStringLiteral("SIGNED PCM");
        signedPcm.cml = QStringLiteral("0");
        signedPcm.VsmCommand = QStringLiteral("at+vsm=0,8000,0,0");
        ASSERT_TRUE(WriteCompressionRecords(File("Compressions.d"), {unsignedPcm, signedPcm}));
    }
    // Settings... with `edit` working the dialog as the user would.
    void RunSettings(const std::function<void(TSettingsDialog&)>& edit)
    {
        // edit is captured by reference, so this handler is meant to run only during the trigger
        // below. Before editing it checks that the port is still open and that ring watching
        // matches the auto mode setting; it then returns the result set by OK or Cancel.
        prompts.DialogHandlers["SettingsDialog"] = [&](QDialog& d) {
            auto& dialog = static_cast<TSettingsDialog&>(d);
            EXPECT_TRUE(fmModem->PortOpen) << "the modem stays on while the settings show";
            EXPECT_EQ(fmModem->WatchRings, fmSettings->cbAutoMode);
            edit(dialog);
            return d.result();
        };
        ASSERT_TRUE(Window().Actions.Settings1->isEnabled());
        Window().Actions.Settings1->trigger();
    }
    // A call recorded by hand for about two seconds; its file.
    QString RecordByHand()
    {
        // Waits until the writer holds at least 8000 * 2 = 16000 bytes, which is 2 seconds in a
        // one-byte 8000 Hz format, then stops.
        Window().Actions.Record1->trigger();
        EXPECT_TRUE(fmModem->Receiving);
        EXPECT_TRUE(WaitFor([] { return WavWriter && WavWriter->BytesWritten() >= 8000 * 2; }));
        Window().Actions.Stop1->trigger();
        // The path is built from the storage folder and the current row's recording name plus
        // ".wav".
        return StorageDir() + Catalogue->RecordingFileName() + ".wav";
    }
};

TEST_F(SettingsCommand, TheNextCallIsRecordedInTheNewFormatCodingAndFolder)
{
    WriteTwoCodings();
    // The simulated line plays clip.wav followed by silence.
    StartSim(QString(), "wav:clip.wav,silence");
    StartProgram();
    ASSERT_TRUE(fmModem->PortOpen);
    const QString calls = File("calls");
    ASSERT_TRUE(QDir().mkpath(calls));
    // The format chooser picks mu-law 8000 Hz mono, and the folder chooser is steered to `calls`.
    prompts.DialogHandlers["FormatChooser"] = ChooseMuLaw8000Mono;
    prompts.DialogHandlers["fmSelectFolder"] = [&](QDialog& d) {
        static_cast<TfmSelectFolder&>(d).SelectPath(calls);
        return int(QDialog::Accepted);
    };
    RunSettings([](TSettingsDialog& d) {
        d.BtnChoose->click();
        d.sbWavDir->click();
        // Index 1 is the signed coding added by WriteTwoCodings.
        d.cbVsm->setCurrentIndex(1);
        d.BtnOk->click();
    });
    EXPECT_EQ(prompts.Messages(), QStringList{});
    EXPECT_TRUE(fmModem->PortOpen) << "opened again with the new settings";
    EXPECT_TRUE(fmModem->WatchRings);
    EXPECT_EQ(ModemParams.VoiceCompression, "at+vsm=0,8000,0,0");
    EXPECT_EQ(CurCompression.Name.Text(), "SIGNED PCM");
    EXPECT_EQ(Window().StatusPanel[1]->text(), " COM PORT 1");
    EXPECT_EQ(Window().StatusPanel[2]->text(), " Simulated voice modem");
    EXPECT_TRUE(Window().ExitRequested);
    EXPECT_TRUE(Log().contains("-- Options -> Settings clicked"));

    // Only simulator lines after this index count. The +VSM found there shows that the new coding
    // was sent for this recording, not at start-up.
    const qsizetype before = simLog.size();
    const QString file = RecordByHand();
    EXPECT_EQ(QFileInfo(file).absolutePath(), calls);
    ASSERT_TRUE(QFile::exists(file));
    // The modem records signed PCM, but the file holds u-law, the file format chosen in the
    // dialog.
    EXPECT_EQ(SoxEncoding(file), "u-law");
    EXPECT_TRUE(Log().contains("at+vsm=0,8000,0,0"));
    EXPECT_FALSE(simLog.mid(before).filter("at+vsm=0,8000,0,0", Qt::CaseInsensitive).isEmpty())
        << simLog.mid(before).join('\n').toStdString();
}

TEST_F(SettingsCommand, CancelKeepsTheFileAndRestoresTheLine)
{
    WriteProfile(PlaybackPcmBlock());
    StartSim(QString());
    StartProgram();
    // Snapshot of qvr.ini (empty if it cannot be read), compared after Cancel.
    const QByteArray before = [&] {
        QFile f(File("qvr.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    RunSettings([](TSettingsDialog& d) {
        // Auto mode and the speed both change before Cancel. Afterwards the file, auto mode and
        // 115200 baud are back and ring watching is armed again.
        d.cbAutoMode->click();
        d.cbBaudrate->setCurrentIndex(0);
        d.BtnCancel->click();
    });
    QFile f(File("qvr.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(fmSettings->cbAutoMode);
    EXPECT_EQ(fmSettings->cbBaudrate.Text(), "115200");
    EXPECT_TRUE(fmModem->PortOpen);
    EXPECT_TRUE(fmModem->WatchRings) << "automatic recording is armed again";
}

TEST_F(SettingsCommand, ACallWhileTheSettingsShowIsRecorded)
{
    WriteProfile(PlaybackPcmBlock());
    TIniFile(File("qvr.ini")).WriteInteger("General", "RingTimeOut", 1500);
    // The script waits 2 s, rings twice at an 8 s cadence with a caller number and voice, then
    // waits long enough to keep the simulation up.
    StartSim("wait 2s\ncall rings=2 cadence=8s number=0123456789 voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    // The dialog opens only once the first ring is logged, so a call is already coming in.
    ASSERT_TRUE(IdleUntil([&] { return Log().contains("ring"); }, 15000));
    RunSettings([&](TSettingsDialog& d) {
        // The user looks at the pages while the call is taken and ends.
        EXPECT_TRUE(IdleUntil([&] { return RowCount() == 1 && !fmModem->Receiving && fmModem->WatchRings; }, 40000))
            << Log().join('\n').toStdString();
        d.BtnOk->click();
    });
    EXPECT_EQ(RowCount(), 1);
    EXPECT_TRUE(QFile::exists(StorageDir() + Catalogue->RecordingFileName() + ".wav"));
    // The caller number is stored as the row's comment.
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "0123456789");
    EXPECT_TRUE(fmModem->PortOpen);
    EXPECT_TRUE(fmModem->WatchRings);
    EXPECT_EQ(prompts.Messages(), QStringList{});
}

TEST_F(SettingsCommand, OkReopensThePortOnlyForANewSerialLine)
{
    // Each case has a label, the edit that makes the change, and whether the port must be closed
    // and the modem reset.
    struct TCase {
        const char* name;
        std::function<void(TSettingsDialog&)> edit;
        bool reopened;
    };
    const TCase cases[] = {
        {"speed", [](TSettingsDialog& d) { d.cbBaudrate->setCurrentIndex(0); }, true},
        {"flow control", [](TSettingsDialog& d) { d.cbFlowCntr->setCurrentIndex(d.cbFlowCntr->currentIndex() == 0 ? 1 : 0); }, true},
        {"automatic recording", [](TSettingsDialog& d) { d.cbAutoMode->click(); }, false},
        {"nothing", [](TSettingsDialog&) {}, false},
    };
    // Each case starts a new program and simulator. At the end both are reset and qvr.ini is
    // deleted, so the next case starts from the written profile alone.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfile(PlaybackPcmBlock());
        StartSim(QString());
        StartProgram();
        ASSERT_TRUE(fmModem->PortOpen);
        // Earlier log lines come from start-up, which opens the port itself.
        const qsizetype before = Log().size();
        RunSettings([&](TSettingsDialog& d) {
            c.edit(d);
            d.BtnOk->click();
        });
        const QStringList after = Log().mid(before);
        // A reopen shows as both the close line and the reset line. A change of auto mode, or no
        // change, must show neither.
        EXPECT_EQ(after.contains("Com port 1 closed..."), c.reopened) << after.join('\n').toStdString();
        EXPECT_EQ(after.contains("Modem Reset.."), c.reopened);
        EXPECT_TRUE(fmModem->PortOpen);
        EXPECT_EQ(fmModem->WatchRings, fmSettings->cbAutoMode);
        EXPECT_EQ(prompts.Messages(), QStringList{});
        program.reset();
        sim.reset();
        QFile::remove(File("qvr.ini"));
    }
}

TEST_F(SettingsCommand, FindModemsSetsTheModemUpAgainAndLeavesOnlyOk)
{
    WriteProfile(PlaybackPcmBlock());
    {
        // Only COM1 leads to a modem.
        TIniFile ini(File("qvr.ini"));
        // COM2 to COM8 point at a file that does not exist, so the search can find a modem only on
        // COM1.
        for (int n = 2; n <= 8; ++n) ini.WriteString("Ports", QStringLiteral("COM%1").arg(n), File("none"));
        // The modem set up before had no caller ID; the user wants it.
        ini.WriteString("Modem", "ForCallerId", "none");
        ini.WriteBool("Params", "CallerID", true);
    }
    StartSim(QString());
    StartProgram();
    // The wizard's final form is accepted through its own OK handler.
    prompts.DialogHandlers["SpecModemForm"] = [](QDialog& d) {
        static_cast<TSpecModemForm&>(d).btnOkClick();
        return d.result();
    };
    QString model;
    RunSettings([&](TSettingsDialog& d) {
        // After a search, Cancel is disabled because the profile was already rewritten, so only OK
        // can close the dialog.
        d.btnFindModems->click();
        EXPECT_FALSE(d.BtnCancel->isEnabled());
        EXPECT_TRUE(fmModem->PortOpen) << "the modem just set up is on while the dialog still shows";
        model = d.Label1->text();
        EXPECT_EQ(model, IniFile->ReadString("Modem", "Model", "?"));
        EXPECT_NE(model, "Simulated voice modem") << "the profile was written afresh";
        EXPECT_EQ(d.Label2->text(), "Com 1");
        // The rewritten Compressions.d must list more than one coding, and the combo must show all
        // of them.
        const int codings = static_cast<int>(ReadCompressionRecords(File("Compressions.d")).size());
        EXPECT_GT(codings, 1);
        EXPECT_EQ(d.cbVsm->count(), codings) << "the simulated modem's codings";
        EXPECT_TRUE(d.cbCallerID->isEnabled()) << "the new modem has caller ID";
        EXPECT_TRUE(d.cbCallerID->isChecked()) << "as the user chose";
        // The click on the disabled button does nothing: the result stays 0 and the dialog stays
        // open for the OK below.
        d.BtnCancel->click();  // disabled: nothing happens
        EXPECT_EQ(d.result(), 0);
        d.BtnOk->click();
    });
    EXPECT_TRUE(prompts.Shown.contains("dialog: SpecModemForm"));
    EXPECT_EQ(ModemParams.Model, model);
    EXPECT_EQ(Window().StatusPanel[2]->text(), " " + model);
    // OK writes the speed again, as "1", and CallerID stays "1".
    EXPECT_EQ(IniFile->ReadString("Modem", "baudrate", "?"), "1") << "written again by OK";
    EXPECT_EQ(IniFile->ReadString("Params", "CallerID", "?"), "1");
    EXPECT_TRUE(fmModem->PortOpen);
    EXPECT_TRUE(Window().Actions.Record1->isEnabled());
}

TEST_F(SettingsCommand, FindModemsAsksBeforeItWouldMissARingingCall)
{
    WriteProfile(PlaybackPcmBlock());
    TIniFile(File("qvr.ini")).WriteInteger("General", "RingTimeOut", 1500);
    // The same ringing call as in the earlier test.
    StartSim("wait 2s\ncall rings=2 cadence=8s number=0123456789 voice=wav:clip.wav,silence\nwait 600s\n");
    StartProgram();
    ASSERT_TRUE(IdleUntil([&] { return Log().contains("ring"); }, 15000));
    RunSettings([&](TSettingsDialog& d) {
        // The question about the ringing call is answered No, so no wizard runs. The port stays
        // open and the call is recorded while the dialog shows.
        d.btnFindModems->click();  // answered No
        EXPECT_EQ(prompts.Shown.filter("A call is ringing").size(), 1) << prompts.Shown.join('\n').toStdString();
        EXPECT_FALSE(prompts.Shown.contains("dialog: SpecModemForm"));
        EXPECT_TRUE(fmModem->PortOpen);
        EXPECT_TRUE(IdleUntil([&] { return RowCount() == 1 && !fmModem->Receiving; }, 40000));
        d.BtnCancel->click();
    });
    EXPECT_EQ(Catalogue->Recordings().FieldText("Comment"), "0123456789");
}

}  // namespace
