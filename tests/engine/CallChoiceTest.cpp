// The program's choice for a ringing call, made when its caller ID arrived:
// it lasts for that call only, and a call watched only because it was chosen
// leaves the line unwatched again, however it ends.

#include "EngineFixture.h"

using namespace qvr;

namespace {

class CallChoice : public test::EngineFixture {
protected:
    void SetUp() override { Open(); }
    void Arrive(const QByteArray& chunk)
    {
        port->Feed(chunk);
        Pump();
    }
};

TEST_F(CallChoice, AChosenCallIsWatchedWithAutomaticRecordingOffAndOnlyThatCall)
{
    modem->DisableAutoRecord();
    modem->StartRequest = true;  // left over from a call while the line was not watched
    Arrive("\r\nRING\r\n\r\nNMBR=5551234\r\n");
    EXPECT_EQ(modem->RingCount, 0) << "not watched: the first ring is not counted";
    modem->ChooseForCall(TCallChoice::Record);
    EXPECT_TRUE(modem->WatchRings);
    EXPECT_FALSE(modem->StartRequest) << "an old request must not start the call early";
    EXPECT_FALSE(modem->TakeChosenStartRequest());
    Arrive("\r\nNAME=JOHN\r\n");
    EXPECT_EQ(modem->CallerText, "5551234 JOHN") << "choosing keeps the caller-ID block whole";
    Arrive("\r\nRING\r\n");
    modem->tmRingSpanTimer();
    EXPECT_TRUE(modem->AutoDisconnectArmed);
    EXPECT_TRUE(modem->TakeChosenStartRequest());
    EXPECT_FALSE(modem->WatchRings) << "taken: automatic recording stays off for the next calls";
    EXPECT_EQ(modem->CallChoice, TCallChoice::Settings);
    EXPECT_FALSE(modem->TakeChosenStartRequest());
}

TEST_F(CallChoice, ARejectedChosenCallLeavesTheLineAsTheSettingsHadIt)
{
    settings.seRejectRings.SetValue(2);
    for (const bool autoMode : {false, true}) {
        if (autoMode) modem->EnableAutoRecord();
        else modem->DisableAutoRecord();
        Arrive("\r\nRING\r\n\r\nNMBR=5551234\r\n");
        modem->ChooseForCall(TCallChoice::Record);
        Arrive("\r\nRING\r\n");
        Arrive("\r\nRING\r\n");
        ASSERT_TRUE(modem->Rejected) << autoMode;
        modem->tmRingSpanTimer();
        EXPECT_EQ(modem->WatchRings, autoMode);
        EXPECT_FALSE(modem->StartRequest);
        EXPECT_EQ(modem->CallChoice, TCallChoice::Settings);
    }
}

TEST_F(CallChoice, ACallPassedOverIsLoggedAndItsCallerGoesWithIt)
{
    modem->EnableAutoRecord();
    Arrive("\r\nRING\r\n\r\nNMBR=P\r\n");
    modem->ChooseForCall(TCallChoice::PassOver, "Never record: call not recorded: P");
    Arrive("\r\nRING\r\n");
    const qsizetype before = monitor.Lines().size();
    modem->tmRingSpanTimer();
    EXPECT_FALSE(modem->StartRequest);
    EXPECT_FALSE(modem->AutoDisconnectArmed);
    EXPECT_EQ(modem->CallerText, "");
    EXPECT_EQ(monitor.Lines().mid(before),
              (QStringList{"Never record: call not recorded: P", "Enabling autoRecord mode"}));
    // The next call, without caller ID, follows the settings.
    Arrive("\r\nRING\r\n");
    modem->tmRingSpanTimer();
    EXPECT_TRUE(modem->StartRequest);
}

}  // namespace
