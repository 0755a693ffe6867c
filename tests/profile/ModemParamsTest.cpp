#include "profile/ProgramState.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace qvr;
using qvr::test::TTestHome;

namespace {

TEST(ModemParams, LoadReadsEveryKeyAndDefaultsThePortTo1)
{
    TTestHome home;
    home.Write("qvr.ini",
               "[Modem]\r\nModel=Voice 56k\r\nVoiceMode=at+fclass=8\r\nLineSel_T=at+vls=1\r\nLineSel_T#=ok\r\n"
               "ForCallerId=NONE\r\nanswer=ats0=0\r\n[Params]\r\nUseLine=at+vls=1\r\nUseLineRes=OK\r\n");
    ModemParams = TModemParams{};
    ModemParams.Port = 9;
    LoadModemParams();
    EXPECT_EQ(ModemParams.Port, 1);
    EXPECT_EQ(ModemParams.Model, "Voice 56k");
    EXPECT_EQ(ModemParams.VoiceMode, "at+fclass=8");
    EXPECT_EQ(ModemParams.LineSelT, "at+vls=1");
    EXPECT_EQ(ModemParams.LineSelTRes, "ok");
    EXPECT_EQ(ModemParams.Answer, "ats0=0");
    EXPECT_EQ(ModemParams.UseLine, "at+vls=1");
    EXPECT_EQ(ModemParams.UseLineRes, "OK");
    EXPECT_TRUE(ModemParams.RecGain.isEmpty());
    home.Ini().WriteInteger("Modem", "port", 3);
    LoadModemParams();
    EXPECT_EQ(ModemParams.Port, 3);
}

TEST(ModemParams, NoneInAnyCaseMeansRefused)
{
    for (const char* refused : {"none", "NONE", "None", "at+vsm=none"}) EXPECT_TRUE(IsRefused(refused)) << refused;
    for (const char* sent : {"", "at+vcid=1"}) EXPECT_FALSE(IsRefused(sent)) << sent;
}

TEST(ModemParams, DefaultCommandSetKeepsTheIdentity)
{
    TModemParams id;
    id.Model = "M";
    id.Port = 4;
    const TModemParams p = DefaultCommandSet(id);
    EXPECT_EQ(p.Model, "M");
    EXPECT_EQ(p.Port, 4);
    EXPECT_EQ(p.SilenceTimer, "at+vsd=127,255");
    EXPECT_EQ(p.VoiceCompression, "at+vsm=128");
}

}  // namespace
