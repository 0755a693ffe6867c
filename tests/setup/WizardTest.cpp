// The initialisation wizard end to end on each simulated modem: the profile
// keys, Compressions.d, the chosen coding and its codec format, the gains,
// and every failure of the wizard's table.

#include "SetupFixture.h"

#include "audio/WaveFormat.h"
#include "setup/ModemWizardForm.h"

#include <QListWidget>
#include <QPushButton>
#include <QSerialPort>

using namespace qvr;
using namespace qvr::test;

namespace {

// Tests that drive the initialisation wizard on simulated modems through the SetupOnSimulator
// fixture. Each test adds simulators on COM ports, and MakeSetup builds the engine, the capability
// parser, discovery and the wizard over the given list of installed modems. Confirm(n) runs the
// wizard on found entry n. Results are read back from the Modem, Params, "Modem compressions" and
// "Modem compression" sections of IniFile and from Compressions.d. A table of personalities drives
// the main loop test, and the other tests cover the gauge, a held port, a silent modem, keeping a
// working profile, missing codec formats, old four-item coding lines, and the parser's display
// mode. The two constants are the exact message texts that the tests expect.
const QString kNoneRecognised = QStringLiteral("None modem compression can be recognized");
const QString kNoFormat =
    QStringLiteral("None Codec Format found to match modem compression\rChoose a different modem compression");

// This is one row of expectations per personality. The value "<absent>" matches the fixture's
// default for a key that was never written.
struct TPersonalityCase {
    const char* personality;
    bool voice;
    QStringList rows;      // "Modem compressions", in order
    const char* command;   // Modem/VoiceCompression
    const char* chosen;    // Params/Compression
    const char* recGain;
    const char* speakerVol;
    const char* forCallerId;
    int formatTag;  // of "Modem compression"; 0: no such section
    QStringList messages;
};

// zyxel has voice but no recognised coding, so its command is "at+vsm=none", its choice is empty
// and one message appears. dataonly writes no coding keys at all.
const TPersonalityCase kPersonalities[] = {
    {"conexant", true,
     {"SIGNED PCM,0,8,0,8000,0,0", "UNSIGNED PCM,1,8,0,8000,0,0", "IMA ADPCM,129,4,0,8000,0,0",
      "UNSIGNED PCM,130,8,0,8000,0,0", "ULAW,131,8,0,8000,0,0", "ALAW,132,8,0,8000,0,0"},
     "at+vsm=1,8000,0,0", "1", "at+vgr=127", "at+vgt=127", "at+vcid=1", 1, {}},
    {"rockwell", true,
     {"UNSIGNED PCM,1,8,0,8000,0,0", "IMA ADPCM,129,4,0,8000,0,0", "UNSIGNED PCM,130,8,0,8000,0,0"},
     "at+vsm=1,8000,0,0", "0", "none", "none", "at+vcid=1", 1, {}},
    {"fiveitem", true,
     {"UNSIGNED PCM,1,8,0,8000,,", "IMA ADPCM,129,4,0,8000,,", "UNSIGNED PCM,130,8,0,8000,,"},
     "at+vsm=1,8000", "0", "none", "none", "at+vcid=1", 1, {}},
    {"usr5637", true,
     {"UNSIGNED PCM,128,8,,8000,,", "UNSIGNED PCM,129,16,,8000,,", "ALAW,130,8,,8000,,", "ULAW,131,8,,8000,,",
      "IMA ADPCM,132,4,,8000,,"},
     "at+vsm=128,8000", "0", "none", "none", "at+vcid=1", 1, {}},
    {"zyxel", true, {}, "at+vsm=none", "", "none", "none", "none", 0, {kNoneRecognised}},
    {"dataonly", false, {}, "<absent>", "<absent>", "none", "none", "none", 0, {}},
};

TEST_F(SetupOnSimulator, EachPersonalityGetsItsProfile)
{
    for (const TPersonalityCase& c : kPersonalities) {
        SCOPED_TRACE(c.personality);
        // Simulators, prompts, Compressions.d and three sections are cleared, so that one
        // personality's results cannot satisfy the next one's checks.
        sims.clear();
        prompts.Shown.clear();
        QFile::remove(home.File("Compressions.d"));
        for (const char* section : {"Params", "Modem compressions", "Modem compression"}) IniFile->EraseSection(section);
        AddSim(1, Personality(c.personality));
        MakeSetup({{"Simulated voice modem", "COM1"}});
        ASSERT_EQ(SetUpOnCom1(), TWizardOutcome::Closed);

        EXPECT_EQ(prompts.Messages(), c.messages);
        EXPECT_EQ(Param("Voicefeatures"), c.voice ? "1" : "0");
        EXPECT_EQ(VoiceFeatures, c.voice);
        EXPECT_EQ(Modem("Model"), "Simulated voice modem");
        EXPECT_EQ(Modem("port"), "1");
        EXPECT_EQ(Modem("VoiceCompression"), c.command);
        EXPECT_EQ(Param("Compression"), c.chosen);
        EXPECT_EQ(Modem("RecGain"), c.recGain);
        EXPECT_EQ(Modem("SpeakerVol"), c.speakerVol);
        EXPECT_EQ(Modem("ForCallerId"), c.forCallerId);
        EXPECT_EQ(Param("Timeout"), "4");
        EXPECT_FALSE(modem->PortOpen) << "the engine's port is closed again";

        QStringList rows;
        for (const QString& key : IniFile->ReadSection("Modem compressions"))
            rows << IniFile->ReadString("Modem compressions", key, {});
        EXPECT_EQ(rows, c.rows);
        if (c.voice) {
            const std::vector<TCompressionRec> table = ReadCompressionRecords(home.File("Compressions.d"));
            ASSERT_EQ(table.size(), static_cast<std::size_t>(c.rows.size()));
            // Each row is 279 bytes in the file. For example, conexant's six rows give 1674 bytes.
            ASSERT_EQ(home.Read("Compressions.d").size(), 279 * c.rows.size());
            if (!table.empty()) {
                // The stored choice indexes the table. For conexant, "1" selects the UNSIGNED PCM
                // row, whose command is "at+vsm=1,8000,0,0".
                EXPECT_EQ(table[Param("Compression").toUInt()].VsmCommand.Text(), c.command);
            }
            EXPECT_EQ(Param("UseLine"), "at+vls=1");
            EXPECT_EQ(Param("UseLineRes"), "ok");
            EXPECT_EQ(Modem("LineSel_T#"), "ok");
            EXPECT_EQ(Modem("SilenceTimer"), "none");
        } else {
            for (const char* key : {"VoiceMode", "InitVoice", "LineSel_T", "LineSel_T#", "BeepTone", "VoiceRec",
                                    "SpeakerGain"})
                EXPECT_EQ(Modem(key), "none") << key;
            EXPECT_FALSE(QFile::exists(home.File("Compressions.d")));
        }
        QByteArray bin;
        IniFile->ReadBinaryStream("Modem compression", "Bin", bin);
        // A formatTag of 0 means the "Modem compression" section was never written, so the Bin
        // stream reads as empty.
        if (c.formatTag == 0) {
            EXPECT_TRUE(bin.isEmpty());
        } else {
            TdeWaveFormat f;
            f.LoadFromBytes(bin);
            EXPECT_EQ(f.FormatTag(), c.formatTag);
            EXPECT_EQ(f.SamplesPerSec(), 8000u);
            EXPECT_EQ(f.Channels(), 1);
            EXPECT_EQ(IniFile->ReadString("Modem compression", "Desc", {}), f.Description());
        }
    }
}

// The whole profile of the Conexant modem, key by key, and the gauge.
TEST_F(SetupOnSimulator, TheConexantProfileKeyByKey)
{
    // This view records the wizard's busy, gauge-visibility and gauge-position calls, one line
    // each.
    class TRecordingView final : public TWizardView {
    public:
        QStringList Events;
        void SetBusy(bool busy) override { Events << QStringLiteral("busy %1").arg(busy); }
        void ShowGauge(bool visible) override { Events << QStringLiteral("gauge %1").arg(visible); }
        void SetGauge(int percent) override { Events << QString::number(percent); }
    } view;
    AddSim(1, Personality("conexant"));
    MakeSetup({{"Simulated voice modem", "COM1"}});
    // The view is attached before Confirm so that every gauge call is captured.
    wizard->View = &view;
    ASSERT_EQ(SetUpOnCom1(), TWizardOutcome::Closed);

    const char* expected[][2] = {
        {"DriverDate", ""}, {"Manufacturer", ""}, {"DeviceDesc", ""}, {"Model", "Simulated voice modem"},
        {"Reset", ""}, {"answer", ""}, {"monitor", ""}, {"port", "1"}, {"VoiceMode", "at+fclass=8"},
        {"InitVoice", "at+vid"}, {"DisCallerId", "at+vcid=0"}, {"ForCallerId", "at+vcid=1"},
        {"UnfCallerId", "at+vcid=2"}, {"Distinctive", "at+vdr=0"}, {"VoiceCompression", "at+vsm=1,8000,0,0"},
        {"LineSel_T", "at+vls=1"}, {"LineSel_T#", "ok"}, {"SilenceTimer", "none"}, {"ToneGeneration", "at+vts="},
        {"VoiceProcess", "at+vtr"}, {"VoiceTrx", "at+vtx"}, {"VoiceRec", "at+vrx"}, {"vgrMin", "0"},
        {"vgrMax", "255"}, {"RecGain", "at+vgr=127"}, {"vgtMin", "0"}, {"vgtMax", "255"},
        {"SpeakerVol", "at+vgt=127"}, {"SpeakerOn", "at+vsp=1"}, {"SpeakerOff", "at+vsp=0"},
        {"MicGain", "at+vgm=128"}, {"SpeakerGain", "at+vgs=128"},
    };
    QStringList keys;
    for (const auto& kv : expected) {
        keys << kv[0];
        EXPECT_EQ(Modem(kv[0]), kv[1]) << kv[0];
    }
    // Comparing the whole section also checks the key order and that no other keys were written.
    EXPECT_EQ(IniFile->ReadSection("Modem"), keys);
    // The gauge moves in 13 steps of 100/13, rounded. For example, 1×7.69 gives 8, 2×7.69 gives 15
    // and 4×7.69 gives 31.
    EXPECT_EQ(view.Events, QStringList({"busy 1", "gauge 1", "0", "8", "15", "23", "31", "38", "46", "54", "62",
                                        "69", "77", "85", "92", "100", "gauge 0", "busy 0"}));
    // The reply to the last query stays in the memo for display.
    EXPECT_EQ(memo.Lines(), QStringList({"0,1,4,5,6,8,9,11,13"}));
    // The coding in use is the chosen row.
    EXPECT_EQ(CurCompression.VsmCommand.Text(), "at+vsm=1,8000,0,0");
    EXPECT_EQ(CurCompression.cmid.Text(), "\"UNSIGNED PCM\"");
}

TEST_F(SetupOnSimulator, ConfirmingTheSameModemTwiceStoresTheDefaultResetTheSecondTime)
{
    AddSim(1, Personality("conexant"));
    MakeSetup({{"Simulated voice modem", "COM1"}});
    ASSERT_EQ(SetUpOnCom1(), TWizardOutcome::Closed);
    EXPECT_EQ(Modem("Reset"), "");
    EXPECT_EQ(Modem("answer"), "");
    // The first run stores empty Reset and answer values. Confirming the same modem again stores
    // "atz" and "ats0=0".
    ASSERT_EQ(wizard->Confirm(1), TWizardOutcome::Closed);
    EXPECT_EQ(Modem("Reset"), "atz");
    EXPECT_EQ(Modem("answer"), "ats0=0");
}

TEST_F(SetupOnSimulator, APortHeldByAnotherProgramLeavesTheWizardOpen)
{
    modemsim::TModemSim& sim = AddSim(1, Personality("conexant"));
    QSerialPort holder(sim.PortPath());
    MakeSetup({{"Simulated voice modem", "COM1"}});
    TSpecModemForm form(*discovery, *wizard);
    bool closed = false;
    QObject::connect(&form, &QDialog::finished, [&] { closed = true; });
    form.FindModems();
    // The port is opened only after FindModems, so that the search can still probe it.
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << "taken between the search and OK";
    form.lboxModems->setCurrentRow(0);
    form.btnOkClick();

    // The dialog stays open with its list and OK button enabled, so the user can try again.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form.lboxModems->isEnabled());
    EXPECT_TRUE(form.btnOk->isEnabled());
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].startsWith("Error detected opening Com1\nPossible cause\n"
                                                 "Your modem is bound to another software such as a fax software\n"))
        << prompts.Messages()[0].toStdString();
    EXPECT_EQ(Param("Voicefeatures"), "<absent>") << "nothing is stored";
    EXPECT_EQ(Modem("port"), "<absent>");

    // The other program lets go: the same choice now works.
    holder.close();
    prompts.Shown.clear();
    form.btnOkClick();
    EXPECT_TRUE(closed);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Param("Voicefeatures"), "1");
}

TEST_F(SetupOnSimulator, AModemThatDoesNotAnswerIsReportedAndNothingIsStored)
{
    modemsim::TFaults faults;
    faults.Add(modemsim::ParseFault(modemsim::TFault::Kind::NoReply, "*"));
    AddSim(1, Personality("conexant"), faults);
    // A timeout of 1 bounds how long the wizard waits on the silent modem.
    settings.seTimeOut.SetValue(1);
    MakeSetup({{"Simulated voice modem", "COM1"}});
    // Found a moment ago, silent now.
    discovery->FoundCount = 1;
    discovery->FoundModems[1].Port = 1;
    ASSERT_EQ(wizard->Confirm(1), TWizardOutcome::Closed);
    EXPECT_EQ(prompts.Messages(),
              QStringList({"Error detected\nPossible cause\nYour modem is not connected to port"}));
    EXPECT_EQ(Param("Voicefeatures"), "<absent>");
    EXPECT_FALSE(IniFile->SectionExists("Modem"));
    EXPECT_FALSE(modem->PortOpen);
}

// A profile that records calls is replaced only by one that does too: a
// modem that cannot record (no voice, no coding the program decodes, no
// answer) leaves qvr.ini and Compressions.d as they were, and says so.
TEST_F(SetupOnSimulator, AWorkingProfileIsNotReplacedByOneThatCannotRecord)
{
    AddSim(1, Personality("conexant"));
    AddSim(2, Personality("zyxel"));
    AddSim(3, Personality("dataonly"));
    modemsim::TFaults silent;
    silent.Add(modemsim::ParseFault(modemsim::TFault::Kind::NoReply, "*"));
    AddSim(4, Personality("conexant"), silent);
    settings.seTimeOut.SetValue(1);
    MakeSetup({{"Working", "COM1"}, {"No coding", "COM2"}, {"Data only", "COM3"}, {"Silent", "COM4"}});
    discovery->FindModems();
    // Found entries are numbered from 1, and entry 4 is filled in by hand for the silent modem.
    ASSERT_EQ(discovery->FoundCount, 3) << "the silent one does not answer the probe";
    discovery->FoundModems[4].Port = 4;  // as if it had, a moment ago
    ASSERT_EQ(wizard->Confirm(1), TWizardOutcome::Closed);
    ASSERT_TRUE(wizard->Replaced);
    // The settings are written to disk before the raw bytes are read and compared.
    home.Ini().UpdateFile();
    const QByteArray ini = home.Read("qvr.ini");
    const QByteArray codings = home.Read("Compressions.d");
    ASSERT_FALSE(codings.isEmpty());

    struct Case {
        int entry;
        const char* why;
    };
    const Case cases[] = {
        {2, "none of the modem's voice codings can be recorded"},
        {3, "the modem has no voice features"},
        {4, ""},  // no answer: said before anything is written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        prompts.Shown.clear();
        EXPECT_EQ(wizard->Confirm(c.entry), TWizardOutcome::Closed);
        EXPECT_FALSE(wizard->Replaced);
        home.Ini().UpdateFile();
        EXPECT_EQ(home.Read("qvr.ini"), ini);
        EXPECT_EQ(home.Read("Compressions.d"), codings);
        EXPECT_EQ(Modem("port"), "1");
        EXPECT_EQ(Param("Voicefeatures"), "1");
        EXPECT_EQ(ModemParams.VoiceCompression, "at+vsm=1,8000,0,0") << "the profile in use is the kept one";
        // An empty reason skips the message check for the silent modem.
        if (*c.why) {
            EXPECT_EQ(prompts.Messages().last(), QStringLiteral("The modem on COM%1 cannot record calls: %2.\n"
                                                                "The modem profile of COM1 is kept.")
                                                     .arg(c.entry)
                                                     .arg(c.why));
        }
    }
}

TEST_F(SetupOnSimulator, NoCodecFormatForTheChosenCodingIsReported)
{
    // The profile text keeps conexant's replies but offers one coding at 7200 samples/s, for which
    // no codec format is found.
    AddSim(1, Personality("base conexant\nreply AT+VSM=?\n  | 1,\"UNSIGNED PCM\",8,0,7200,0,0\n"));
    IniFile->WriteString("Modem compression", "Desc", "from before");
    MakeSetup({{"Simulated voice modem", "COM1"}});
    ASSERT_EQ(SetUpOnCom1(), TWizardOutcome::Closed);
    EXPECT_EQ(prompts.Messages(), QStringList({kNoFormat}));
    EXPECT_EQ(Modem("VoiceCompression"), "at+vsm=1,7200,0,0");
    // The section is erased even though "from before" was written into it.
    EXPECT_FALSE(IniFile->SectionExists("Modem compression")) << "left erased";
    EXPECT_EQ(Modem("RecGain"), "at+vgr=127") << "the rest of the set-up goes on";
}

// A modem that answers everything but lists its codings in the old four-item
// form: no coding, the voice format from before kept, every command stored.
TEST_F(SetupOnSimulator, FourItemCodingLinesGiveNoCodingAndKeepTheOldFormat)
{
    // The codings are listed in the old four-item form, which the parser does not recognise.
    AddSim(1, Personality("base conexant\nreply AT+VSM=?\n  | 1,7200,0,0\n  | 2,8000,0,0\n"));
    IniFile->WriteString("Modem compression", "Desc", "from before");
    MakeSetup({{"Simulated voice modem", "COM1"}});
    ASSERT_EQ(SetUpOnCom1(), TWizardOutcome::Closed);
    EXPECT_EQ(prompts.Messages(), QStringList({kNoneRecognised}));
    EXPECT_EQ(Modem("VoiceCompression"), "at+vsm=none");
    // With no coding, the sampling frequency is "0", the choice is empty and Compressions.d is
    // empty.
    EXPECT_EQ(Modem("SamplingFreq"), "0");
    EXPECT_EQ(Param("Compression"), "");
    EXPECT_EQ(IniFile->ReadString("Modem compression", "Desc", {}), "from before");
    EXPECT_EQ(home.Read("Compressions.d").size(), 0);
    for (const char* key : {"InitVoice", "ForCallerId", "SpeakerOn", "SpeakerGain"}) EXPECT_NE(Modem(key), "none") << key;
    EXPECT_EQ(Modem("RecGain"), "at+vgr=127");
}

// The developer's view: the reply in the memo parsed again, each coding shown.
TEST_F(SetupOnSimulator, DisplayModeParsesTheMemoAndShowsEachCoding)
{
    MakeSetup();
    // The "+VSM: " prefix, the blank line and the OK are skipped. From the rate list (7200,8000),
    // the shown vsr is 8000.
    memo.Append("+VSM: 128,\"8-BIT LINEAR\",(7200,8000)\r\n\r\nOK\r\n131,\"8-BIT ULAW\",(8000)");
    ASSERT_TRUE(parse->ReadModemCodings(true));
    EXPECT_EQ(prompts.Messages(),
              QStringList({"cml : 128\rcmid : \"8-BIT LINEAR\"\rbps : 8\rtm : \rvsr : 8000\rscs : \rsel : \r"
                           "Description : UNSIGNED PCM\rVSM command : at+vsm=128,8000\r",
                           "cml : 131\rcmid : \"8-BIT ULAW\"\rbps : 8\rtm : \rvsr : 8000\rscs : \rsel : \r"
                           "Description : ULAW\rVSM command : at+vsm=131,8000\r"}));
    // Display mode still writes both parsed codings to Compressions.d.
    EXPECT_EQ(ReadCompressionRecords(home.File("Compressions.d")).size(), 2u);
    memo.Clear();
    memo.Append("nothing here");
    prompts.Shown.clear();
    // A known command is stored first, so the check below can show that a failed parse in display
    // mode does not change it.
    IniFile->WriteString("Modem", "VoiceCompression", "at+vsm=128,8000");
    EXPECT_FALSE(parse->ReadModemCodings(true));
    EXPECT_EQ(prompts.Messages(), QStringList({kNoneRecognised}));
    EXPECT_EQ(Modem("VoiceCompression"), "at+vsm=128,8000") << "the profile is left alone in display mode";
}

}  // namespace
