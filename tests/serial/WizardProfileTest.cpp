// The profile the simulator writes for Quorvel, read back the way Quorvel
// reads it at start-up.

#include "modemsim/Interpreter.h"
#include "modemsim/Personality.h"
#include "modemsim/WizardProfile.h"

#include "audio/WaveFormat.h"
#include "profile/ProgramState.h"
#include "settings/config/IniFile.h"
#include "support/TestHome.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::modemsim;

namespace {

// Loads a personality by name from the directory the build passes in as MODEMSIM_PROFILE_DIR, so
// every test drives the same simulated modem description.
TPersonality Load(const QString& name)
{
    return LoadPersonality(name, {MODEMSIM_PROFILE_DIR});
}

QString Modem(const char* key)
{
    // The "<absent>" default makes a missing key fail the comparison visibly, instead of matching
    // an expected empty text.
    return IniFile->ReadString(QStringLiteral("Modem"), QLatin1String(key), QStringLiteral("<absent>"));
}

// Follows the chain the recorder reads: Params/Compression gives a row index, and that index picks
// a record in Compressions.d. A missing key gives -1, and no record for the row is reported with
// the row number. It then yields a default-constructed record, so the field checks fail rather
// than crash.
TCompressionRec ChosenCoding()
{
    const int row = IniFile->ReadInteger(QStringLiteral("Params"), QStringLiteral("Compression"), -1);
    const std::optional<TCompressionRec> rec = ReadCompressionRecord(AppFile(QStringLiteral("Compressions.d")), row);
    EXPECT_TRUE(rec.has_value()) << "row " << row;
    return rec.value_or(TCompressionRec{});
}

QByteArray ModemFormatBlock()
{
    QByteArray block;
    // The key holds a hex-stored block; when the key is absent the block stays empty, which the
    // other-modems test relies on.
    IniFile->ReadBinaryStream(QStringLiteral("Modem compression"), QStringLiteral("Bin"), block);
    return block;
}

TEST(WizardProfile, DemoHomeHoldsWhatTheRecorderNeeds)
{
    test::TTestHome home;
    // What the settings store seeded at a first start, and a key of an older profile.
    IniFile->WriteInteger(QStringLiteral("Params"), QStringLiteral("DiscTime"), 5);
    IniFile->WriteInteger(QStringLiteral("Monitor"), QStringLiteral("TraceColor"), 255);
    IniFile->WriteString(QStringLiteral("Modem"), QStringLiteral("VoiceCompression"), QStringLiteral("at+vsm=9"));

    const TWrittenProfile written = WriteWizardProfile(Load("demo"), home.Path(), 1, QStringLiteral("/tmp/qvr-modem"));

    // Fills the global ModemParams from the ini, so every expectation below sees the profile as
    // loaded rather than as written.
    LoadModemParams();
    EXPECT_EQ(ModemParams.Port, 1);
    EXPECT_EQ(ModemParams.Model, "V90");
    EXPECT_EQ(ModemParams.Manufacturer, "CONEXANT");
    EXPECT_EQ(ModemParams.DriverDate, "CX93001-EIS_V0.2013-V92");
    EXPECT_EQ(ModemParams.VoiceMode, "at+fclass=8");
    EXPECT_EQ(ModemParams.ForCallerId, "at+vcid=1");
    EXPECT_EQ(ModemParams.DisCallerId, "at+vcid=0");
    EXPECT_EQ(ModemParams.VoiceCompression, "at+vsm=1,8000,0,0");
    EXPECT_EQ(ModemParams.RecGain, "at+vgr=127");
    EXPECT_EQ(ModemParams.SpeakerVol, "at+vgt=127");
    EXPECT_EQ(ModemParams.SilenceTimer, "none");
    EXPECT_EQ(ModemParams.VoiceRec, "at+vrx");
    EXPECT_EQ(ModemParams.LineSelT, "at+vls=1");
    EXPECT_EQ(ModemParams.LineSelTRes, "ok");
    EXPECT_EQ(ModemParams.UseLine, "at+vls=1");
    EXPECT_EQ(ModemParams.UseLineRes, "ok");
    // The gain range is stored beside the commands; since loading keeps gains inside that range,
    // 127 passes through unchanged within 0–255.
    EXPECT_EQ(Modem("vgrMin"), "0");
    EXPECT_EQ(Modem("vgrMax"), "255");
    EXPECT_TRUE(IniFile->ReadBool(QStringLiteral("Params"), QStringLiteral("Voicefeatures"), false));
    EXPECT_EQ(IniFile->ReadInteger(QStringLiteral("Params"), QStringLiteral("Timeout"), 0), 4);
    EXPECT_EQ(IniFile->ReadString(QStringLiteral("Ports"), QStringLiteral("COM1"), QString()), "/tmp/qvr-modem");
    // Settings of other sections stay.
    EXPECT_EQ(IniFile->ReadInteger(QStringLiteral("Params"), QStringLiteral("DiscTime"), 0), 5);
    EXPECT_EQ(IniFile->ReadInteger(QStringLiteral("Monitor"), QStringLiteral("TraceColor"), 0), 255);

    // Every coding of the modem, named as the recorder knows them.
    const std::vector<TCompressionRec> rows = ReadCompressionRecords(AppFile(QStringLiteral("Compressions.d")));
    QStringList names;
    for (const TCompressionRec& r : rows) names << r.Name.Text() + "/" + r.bps.Text();
    // Rows follow the modem's order and keep duplicates: UNSIGNED PCM/8 appears twice.
    EXPECT_EQ(names.join(" "), "SIGNED PCM/8 UNSIGNED PCM/8 IMA ADPCM/4 UNSIGNED PCM/8 ULAW/8 ALAW/8 SIGNED PCM/16");
    EXPECT_EQ(IniFile->ReadString(QStringLiteral("Modem compressions"), QStringLiteral("1"), QString()),
              "UNSIGNED PCM,1,8,0,8000,0,0");

    const TCompressionRec chosen = ChosenCoding();
    EXPECT_EQ(chosen.Name.Text(), "UNSIGNED PCM");
    EXPECT_EQ(chosen.cml.Text(), "1");
    EXPECT_EQ(chosen.cmid.Text(), "\"UNSIGNED PCM\"");
    EXPECT_EQ(chosen.bps.Text(), "8");
    EXPECT_EQ(chosen.vsr.Text(), "8000");
    EXPECT_EQ(chosen.VsmCommand.Text(), ModemParams.VoiceCompression);
    // The modem's format block must equal the playback PCM block byte for byte, and its Desc must
    // equal that block's description both in the ini and in the returned record.
    EXPECT_EQ(ModemFormatBlock(), PlaybackPcmBlock().ToBytes());
    EXPECT_EQ(IniFile->ReadString(QStringLiteral("Modem compression"), QStringLiteral("Desc"), QString()),
              PlaybackPcmBlock().Description());
    EXPECT_EQ(written.modemFormat, PlaybackPcmBlock().Description());

    // The simulator streams what the profile asks for.
    TInterpreter modem(Load("demo"));
    // Replays the two stored commands against a fresh interpreter of the same personality. ASSERT
    // stops the test on a refused command, so SelectedCoding is never read after a failed setup.
    ASSERT_EQ(modem.Execute(ModemParams.VoiceMode).result, TResultCode::Ok);
    ASSERT_EQ(modem.Execute(ModemParams.VoiceCompression).result, TResultCode::Ok);
    ASSERT_NE(modem.SelectedCoding(), nullptr);
    // Unsigned 8-bit at 8000 Hz matches the chosen record's cmid "UNSIGNED PCM" and its vsr of
    // 8000.
    EXPECT_EQ(modem.SelectedCoding()->coding, TVoiceCoding::Unsigned8);
    EXPECT_EQ(modem.State().rate, 8000);
}

TEST(WizardProfile, OtherModemsAsTheWizardWouldStoreThem)
{
    const struct {
        const char* personality;
        const char* voiceCompression;
        const char* forCallerId;
        const char* recGain;
        const char* codings;  // Name/bps/vsr of each row
    } cases[] = {
        // three items a line: no silence values in the command
        {"usr5637", "at+vsm=128,8000", "at+vcid=1", "none",
         "UNSIGNED PCM/8/8000 SIGNED PCM/16/7200 ALAW/8/8000 ULAW/8/8000 IMA ADPCM/4/8000"},
        {"rockwell", "at+vsm=1,8000,0,0", "at+vcid=1", "none",
         "UNSIGNED PCM/8/8000 IMA ADPCM/4/8000 UNSIGNED PCM/8/8000"},
        // no coding the simulator can stream, and no caller ID
        {"zyxel", "at+vsm=none", "none", "none", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.personality);
        test::TTestHome home;
        // Port 3 must put the serial path under Ports/COM3, and the same TTestHome-per-case keeps
        // earlier cases from leaking into later ones.
        WriteWizardProfile(Load(c.personality), home.Path(), 3, QStringLiteral("/dev/pts/9"));
        LoadModemParams();
        EXPECT_EQ(ModemParams.Port, 3);
        EXPECT_EQ(ModemParams.VoiceCompression, c.voiceCompression);
        EXPECT_EQ(ModemParams.ForCallerId, c.forCallerId);
        EXPECT_EQ(ModemParams.RecGain, c.recGain);
        EXPECT_EQ(IniFile->ReadString(QStringLiteral("Ports"), QStringLiteral("COM3"), QString()), "/dev/pts/9");
        QStringList rows;
        for (const TCompressionRec& r : ReadCompressionRecords(AppFile(QStringLiteral("Compressions.d"))))
            rows << r.Name.Text() + "/" + r.bps.Text() + "/" + r.vsr.Text();
        EXPECT_EQ(rows.join(" "), c.codings);
        // A modem format block is stored exactly when at least one coding row is.
        EXPECT_EQ(ModemFormatBlock().isEmpty(), QString(c.codings).isEmpty());
    }
}

TEST(WizardProfile, AdpcmOnlyModemGetsTheModemsAdpcmFormat)
{
    test::TTestHome home;
    // An inline personality whose only coding is IMA ADPCM with id 129 at 8000 Hz, listed in its
    // AT+VSM=? reply. With no PCM coding offered, the profile must settle on ADPCM.
    const TPersonality ima = ParsePersonality(QStringLiteral("ima"), QStringLiteral(
        "fclass 0,8\n"
        "coding 129 ima4 8000\n"
        "reply AT+VSM=?\n"
        "  | 129,\"IMA ADPCM\",4,0,8000,0,0\n"));
    WriteWizardProfile(ima, home.Path(), 1, QStringLiteral("/dev/pts/9"));
    LoadModemParams();
    // The id 129 and the rate 8000 come from the reply line, followed by the two zero silence
    // fields.
    EXPECT_EQ(ModemParams.VoiceCompression, "at+vsm=129,8000,0,0");
    EXPECT_EQ(ChosenCoding().Name.Text(), "IMA ADPCM");
    // The stored block is the modem's own IMA ADPCM format at the same 8000 Hz, not the playback
    // PCM block.
    EXPECT_EQ(ModemFormatBlock(), ModemImaAdpcmBlock(8000).ToBytes());
}

TEST(WizardProfile, ModemWithoutVoiceGetsNoneEverywhere)
{
    test::TTestHome home;
    IniFile->WriteString(QStringLiteral("Params"), QStringLiteral("Compression"), QStringLiteral("2"));
    const TWrittenProfile written = WriteWizardProfile(Load("dataonly"), home.Path(), 1, QStringLiteral("/dev/pts/9"));
    EXPECT_FALSE(written.voice);
    LoadModemParams();
    // The default true makes the check meaningful: only a stored false passes.
    EXPECT_FALSE(IniFile->ReadBool(QStringLiteral("Params"), QStringLiteral("Voicefeatures"), true));
    // "none" is the value expected for each voice command a modem without voice lacks.
    for (const QString* command : {&ModemParams.VoiceMode, &ModemParams.ForCallerId, &ModemParams.RecGain,
                                   &ModemParams.LineSelT, &ModemParams.SilenceTimer, &ModemParams.VoiceRec})
        EXPECT_EQ(*command, "none");
    EXPECT_EQ(ModemParams.Model, "Unspecified model");
    EXPECT_FALSE(QFile::exists(AppFile(QStringLiteral("Compressions.d"))));
}

}  // namespace
