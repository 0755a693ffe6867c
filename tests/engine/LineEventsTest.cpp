#include "EngineFixture.h"

#include <QLabel>

using namespace qvr;

namespace {

class LineEvents : public test::EngineFixture {
protected:
    void SetUp() override
    {
        Open();
        modem->EnableAutoRecord();
    }
    void Arrive(const QByteArray& chunk)
    {
        port->Feed(chunk);
        Pump();
    }
};

TEST_F(LineEvents, CallerIdTable)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> arrivals;
        bool callerIdOn;
        const char* callerText;  // nullptr: the window stays hidden
        int rings;
    };
    const std::vector<Case> cases = {
        {"number line", {"\r\nNMBR = 5551234\r\n"}, true, "5551234", 0},
        {"split over two arrivals", {"\r\nNM", "BR=5551234\r\n"}, true, "5551234", 0},
        {"keyword first, digits later", {"\r\nNMBR=555", "1234\r\n"}, true, "555", 0},
        {"RING and NMBR in one arrival: the ring is not counted", {"\r\nRING\r\n\r\nNMBR=5551234\r\n"}, true,
         "5551234", 0},
        {"number then name", {"\r\nNMBR=5551234\r\nNAME=JOHN DOE\r\n"}, true, "5551234\r\nNAME=JOHN DOE", 0},
        {"caller-ID error", {"\r\nERRM=NO DATA\r\n"}, true, "NO DATA", 0},
        {"caller ID off", {"\r\nNMBR=5551234\r\n"}, false, nullptr, 0},
        {"ring, then caller ID", {"\r\nRING\r\n", "\r\nDATE=0315\r\nNMBR=O\r\n", "\r\nRING\r\n"}, true, "O", 2},
        // Reply words in a name are no replies, and a ring in a name is no ring.
        {"a name holding OK", {"\r\nNMBR=5551234\r\nNAME=BROOKS\r\n", "\r\nRING\r\n"}, true,
         "5551234\r\nNAME=BROOKS", 1},
        {"a name holding ok before the first ring", {"\r\nNMBR=5551234\r\n", "\r\nNAME=Cook\r\n", "\r\nRING\r\n"},
         true, "5551234", 1},
        {"a name holding RING in its own arrival", {"\r\nRING\r\n", "\r\nNMBR=5551234\r\n",
         "\r\nNAME=SPRINGER\r\n", "\r\nRING\r\n"}, true, "5551234", 2},
        {"OK, ERROR and CONNECT lines from an idle modem", {"\r\nOK\r\nERROR\r\nCONNECT\r\n", "\r\nRING\r\n",
         "\r\nNMBR=5551234\r\n"}, true, "5551234", 1},
    };
    for (const Case& c : cases) {
        callerId.hide();
        callerId.SetNumber("");
        modem->CallerText.clear();
        settings.cbCallerID = c.callerIdOn;
        modem->EnableAutoRecord();
        for (const QByteArray& a : c.arrivals) Arrive(a);
        EXPECT_EQ(callerId.isVisible(), c.callerText != nullptr) << c.name;
        EXPECT_EQ(modem->CallerText, c.callerText ? c.callerText : "") << c.name;
        EXPECT_EQ(callerId.Number(), c.callerText ? c.callerText : "") << c.name;
        EXPECT_EQ(modem->RingCount, c.rings) << c.name;
        modem->tmRingSpan.stop();
        modem->timer1.stop();
    }
}

TEST_F(LineEvents, CallerIdLogLines)
{
    Arrive("\r\nNMBR=5551234\r\n");
    Arrive("\r\nERRM=P\r\n");
    EXPECT_EQ(LogLines().mid(2), (QStringList{"Caller ID detected", "P"}));
}

TEST_F(LineEvents, RingsAreOnlyCountedWhileWatching)
{
    modem->DisableAutoRecord();
    Arrive("\r\nRING\r\n");
    EXPECT_EQ(modem->RingCount, 0);
    modem->EnableAutoRecord();
    Arrive("\r\nRING\r\n");
    EXPECT_EQ(modem->RingCount, 1);
    EXPECT_TRUE(modem->tmRingSpan.isActive());
}

TEST_F(LineEvents, TheFirstCallLearnsTheRingTimeOut)
{
    ASSERT_FALSE(modem->RingTimeoutKnown);
    modem->HandleRing();
    EXPECT_TRUE(modem->timer1.isActive());
    EXPECT_EQ(modem->tmRingSpan.interval(), 10233);
    for (int i = 0; i < 40; ++i) modem->timer1Timer();  // 4 s between the rings
    modem->HandleRing();
    EXPECT_FALSE(modem->timer1.isActive());
    EXPECT_TRUE(modem->RingTimeoutKnown);
    EXPECT_EQ(modem->RingTimeoutMs, 5200);
    EXPECT_EQ(home.Ini().ReadInteger("General", "RingTimeOut", 0), 5200);
    EXPECT_EQ(modem->tmRingSpan.interval(), 5200);
    // The ringing stops: the call is taken as answered.
    modem->tmRingSpanTimer();
    EXPECT_TRUE(modem->StartRequest);
    EXPECT_TRUE(modem->AutoDisconnectArmed);
    EXPECT_FALSE(modem->tmRingSpan.isActive());
    // One call, one recording: the request is gone once taken.
    EXPECT_TRUE(modem->TakeStartRequest());
    EXPECT_FALSE(modem->TakeStartRequest());
    // A new engine knows it from the file.
    TfmModem next(std::make_unique<TMemoryComPort>());
    EXPECT_TRUE(next.RingTimeoutKnown);
    EXPECT_EQ(next.RingTimeoutMs, 5200);
}

TEST_F(LineEvents, TheLearnedTimeOutIsExactlyThirtyPercentMoreForAnyGap)
{
    // 130 ms a tick, always a whole number: no tie can occur, but a product
    // that drifts below it (1.3 in single precision: 7 ticks give 909.99994)
    // must not lose a millisecond.
    for (int ticks = 1; ticks <= 150; ++ticks) {
        modem->RingTimeoutKnown = false;
        modem->HandleRing();
        for (int i = 0; i < ticks; ++i) modem->timer1Timer();
        modem->HandleRing();
        EXPECT_EQ(modem->RingTimeoutMs, ticks * 130) << ticks << " ticks";
        modem->tmRingSpan.stop();
    }
}

TEST_F(LineEvents, TwoRingsWithinOneTickMeasureNothing)
{
    modem->HandleRing();
    modem->HandleRing();  // no tick between them
    EXPECT_FALSE(modem->RingTimeoutKnown);
    EXPECT_FALSE(home.Ini().ValueExists("General", "RingTimeOut"));
    EXPECT_EQ(modem->tmRingSpan.interval(), 10233);
    // The next call measures again.
    modem->tmRingSpanTimer();
    modem->HandleRing();
    for (int i = 0; i < 30; ++i) modem->timer1Timer();
    modem->HandleRing();
    EXPECT_EQ(modem->RingTimeoutMs, 3900);
}

TEST_F(LineEvents, AnUnreadableStoredTimeOutIs10233)
{
    home.Ini().WriteString("General", "RingTimeOut", "soon");
    TfmModem next(std::make_unique<TMemoryComPort>());
    EXPECT_TRUE(next.RingTimeoutKnown);
    EXPECT_EQ(next.RingTimeoutMs, 10233);
}

TEST_F(LineEvents, ACallIsRejectedOnItsSixthRingAndNotRecorded)
{
    home.Ini().WriteInteger("General", "RingTimeOut", 5200);
    modem = std::make_unique<TfmModem>(std::make_unique<TMemoryComPort>());
    callerId.Watch(*modem);
    modem->EnableAutoRecord();
    const int before = monitor.Lines().size();
    callerId.show();
    for (int ring = 1; ring <= 7; ++ring) {
        modem->HandleRing();
        if (ring == 6) {
            EXPECT_FALSE(callerId.isVisible());
        }
    }
    EXPECT_TRUE(modem->Rejected);
    modem->tmRingSpanTimer();
    EXPECT_FALSE(modem->StartRequest);
    EXPECT_FALSE(modem->AutoDisconnectArmed);
    EXPECT_FALSE(modem->Rejected);
    EXPECT_EQ(modem->RingCount, 0) << "watching again for the next call";
    const QStringList expected = {"ring", "ring", "ring", "ring", "ring", "Call recording rejected...", "ring", "ring",
                                  "Calling party hung up", "Enabling autoRecord mode"};
    EXPECT_EQ(monitor.Lines().mid(before), expected);
}

TEST_F(LineEvents, RejectingOnTheSecondRingWorksWhileMeasuring)
{
    settings.seRejectRings.SetValue(2);
    modem->HandleRing();
    for (int i = 0; i < 20; ++i) modem->timer1Timer();
    modem->HandleRing();
    EXPECT_TRUE(modem->Rejected);
    EXPECT_EQ(modem->RingTimeoutMs, 2600);
}

TEST_F(LineEvents, TheRingTimerEndsTheSequenceForReal)
{
    home.Ini().WriteInteger("General", "RingTimeOut", 150);
    modem = std::make_unique<TfmModem>(std::make_unique<TMemoryComPort>());
    callerId.Watch(*modem);
    modem->EnableAutoRecord();
    modem->HandleRing();
    Pump(100);
    EXPECT_FALSE(modem->StartRequest);
    Pump(150);
    EXPECT_TRUE(modem->StartRequest);
}

}  // namespace
