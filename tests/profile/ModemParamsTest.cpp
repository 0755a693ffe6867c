/*
 * Checks that the global ModemParams loads from qvr.ini, with each field read from its own key
 * under [Modem] or [Params] and the port falling back to 1 while no port key is stored. It also
 * checks how a command is recognised as refused, and that the default command set keeps the
 * modem's identity. The global keeps its values between tests, so each load test writes the ini,
 * resets ModemParams and only then calls LoadModemParams.
 */
#include "profile/ProgramState.h"
#include "settings/StoredProfile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace qvr;
using qvr::test::TTestHome;

namespace {

TEST(ModemParams, ThePortDefaultsTo1UntilOneIsStored)
{
    TTestHome home;
    home.Write("qvr.ini",
               "[Modem]\r\nModel=Voice 56k\r\nVoiceMode=at+fclass=8\r\nLineSel_T=at+vls=1\r\nLineSel_T#=ok\r\n"
               "ForCallerId=NONE\r\nanswer=ats0=0\r\n[Params]\r\nUseLine=at+vls=1\r\nUseLineRes=OK\r\n");
    ModemParams = TModemParams{};
    // A stale port of 9 shows that the load overwrites it with 1 rather than keeping it.
    ModemParams.Port = 9;
    LoadModemParams();
    EXPECT_EQ(ModemParams.Port, 1);
    EXPECT_EQ(ModemParams.Model, "Voice 56k");
    EXPECT_EQ(ModemParams.VoiceMode, "at+fclass=8");
    EXPECT_EQ(ModemParams.LineSelT, "at+vls=1");
    // The value under the key LineSel_T# goes to LineSelTRes, not to LineSelT.
    EXPECT_EQ(ModemParams.LineSelTRes, "ok");
    EXPECT_EQ(ModemParams.Answer, "ats0=0");
    EXPECT_EQ(ModemParams.UseLine, "at+vls=1");
    EXPECT_EQ(ModemParams.UseLineRes, "OK");
    // RecGain has no key in this ini, so it loads empty.
    EXPECT_TRUE(ModemParams.RecGain.isEmpty());
    // The key is the lowercase "port"; once it is stored, the next load uses its value instead of
    // 1.
    home.Ini().WriteInteger("Modem", "port", 3);
    LoadModemParams();
    EXPECT_EQ(ModemParams.Port, 3);
}

TEST(ModemParams, LoadReadsEachOfTheThirtyOneFieldsFromItsOwnKey)
{
    using TField = QString TModemParams::*;
    const std::pair<const char*, TField> modem[] = {
        {"DriverDate", &TModemParams::DriverDate},     {"Manufacturer", &TModemParams::Manufacturer},
        {"DeviceDesc", &TModemParams::DeviceDesc},     {"Model", &TModemParams::Model},
        {"Reset", &TModemParams::Reset},               {"answer", &TModemParams::Answer},
        {"monitor", &TModemParams::Monitor},           {"VoiceMode", &TModemParams::VoiceMode},
        {"InitVoice", &TModemParams::InitVoice},       {"DisCallerId", &TModemParams::DisCallerId},
        {"ForCallerId", &TModemParams::ForCallerId},   {"UnfCallerId", &TModemParams::UnfCallerId},
        {"Distinctive", &TModemParams::Distinctive},   {"SpeakerVol", &TModemParams::SpeakerVol},
        {"LineSel_T", &TModemParams::LineSelT},        {"LineSel_T#", &TModemParams::LineSelTRes},
        {"BeepTone", &TModemParams::BeepTone},         {"SilenceTimer", &TModemParams::SilenceTimer},
        {"ToneGeneration", &TModemParams::ToneGeneration}, {"VoiceProcess", &TModemParams::VoiceProcess},
        {"VoiceTrx", &TModemParams::VoiceTrx},         {"VoiceRec", &TModemParams::VoiceRec},
        {"VoiceCompression", &TModemParams::VoiceCompression}, {"RecGain", &TModemParams::RecGain},
        {"SpeakerOn", &TModemParams::SpeakerOn},       {"SpeakerOff", &TModemParams::SpeakerOff},
        {"MicGain", &TModemParams::MicGain},           {"SpeakerGain", &TModemParams::SpeakerGain}};
    const std::pair<const char*, TField> params[] = {{"UseLine", &TModemParams::UseLine},
                                                     {"UseLineRes", &TModemParams::UseLineRes}};
    // 28 [Modem] keys, 2 [Params] keys and the port make 31, so compilation fails if a table entry
    // is added or dropped without the count being changed.
    static_assert(std::size(modem) + std::size(params) + 1 == 31, "every field but the port");
    TTestHome home;
    TModemParams expected;
    // The port is 7 rather than 1, so a default value cannot pass for a loaded one.
    expected.Port = 7;
    QByteArray ini = "[Modem]\r\nport=7\r\n";
    // The two gains are sent as numbers within the modem's range: each has
    // a number of its own.
    const auto valueOf = [](const QByteArray& key) -> QByteArray {
        if (key == "SpeakerVol") return "at+vgt=101";
        if (key == "RecGain") return "at+vgr=102";
        // Every other key gets a value that names the key, so if two fields were read from each
        // other's keys, the mismatch would show.
        return "value of " + key;
    };
    for (const auto& [key, field] : modem) {
        ini += QByteArray(key) + "=" + valueOf(key) + "\r\n";
        expected.*field = QString::fromLatin1(valueOf(key));
    }
    ini += "[Params]\r\n";
    for (const auto& [key, field] : params) {
        ini += QByteArray(key) + "=value of " + key + "\r\n";
        expected.*field = QStringLiteral("value of ") + key;
    }
    home.Write("qvr.ini", ini);
    ModemParams = TModemParams{};
    LoadModemParams();
    for (const auto& [key, field] : modem) EXPECT_EQ(ModemParams.*field, expected.*field) << key;
    for (const auto& [key, field] : params) EXPECT_EQ(ModemParams.*field, expected.*field) << key;
    EXPECT_EQ(ModemParams.Port, 7);
    // Comparing the whole structs also catches a field that neither table lists.
    EXPECT_TRUE(ModemParams == expected) << "no field left out";
}

TEST(ModemParams, NoneInAnyCaseMeansRefused)
{
    // Case makes no difference, and the word may come after other text, as in "at+vsm=none".
    for (const char* refused : {"none", "NONE", "None", "at+vsm=none"}) EXPECT_TRUE(IsRefused(refused)) << refused;
    // An empty command is not counted as refused.
    for (const char* sent : {"", "at+vcid=1"}) EXPECT_FALSE(IsRefused(sent)) << sent;
}

TEST(ModemParams, DefaultCommandSetKeepsTheIdentity)
{
    TModemParams id;
    id.Model = "M";
    id.Port = 4;
    // Model and port come from the given identity; the commands are filled with fixed defaults.
    const TModemParams p = DefaultCommandSet(id);
    EXPECT_EQ(p.Model, "M");
    EXPECT_EQ(p.Port, 4);
    EXPECT_EQ(p.SilenceTimer, "at+vsd=127,255");
    EXPECT_EQ(p.VoiceCompression, "at+vsm=128");
}

}  // namespace
