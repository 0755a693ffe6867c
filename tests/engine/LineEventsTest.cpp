#include "EngineFixture.h"

#include <QSignalSpy>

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
        const char* number;  // as the window shows it; nullptr: the window stays hidden
        const char* callerName;
        const char* callerText;
        int rings;
    };
    static const char kControls[] = "\r\nNMBR=555\x00\x1B" "1234\r\nNAME=A\x07\tB\r\n";
    const std::vector<Case> cases = {
        {"number line", {"\r\nNMBR = 5551234\r\n"}, true, "5551234", "", "5551234", 0},
        {"split over two arrivals", {"\r\nNM", "BR=5551234\r\n"}, true, "5551234", "", "5551234", 0},
        // A real modem's read ends right after the keyword.
        {"cut after NMBR", {"\r\nDATE = 1107\r\nTIME = 1152\r\nNMBR", " = 5551234\r\n"}, true, "5551234", "",
         "5551234", 0},
        {"cut inside the number", {"\r\nNMBR=555", "1234\r\n"}, true, "5551234", "", "5551234", 0},
        {"RING and NMBR in one arrival", {"\r\nRING\r\n\r\nNMBR=5551234\r\n"}, true, "5551234", "", "5551234", 1},
        {"NMBR and RING in one arrival", {"\r\nNMBR=5551234\r\n\r\nRING\r\n"}, true, "5551234", "", "5551234", 1},
        {"number then name", {"\r\nNMBR=5551234\r\nNAME=JOHN DOE\r\n"}, true, "5551234", "JOHN DOE",
         "5551234 JOHN DOE", 0},
        {"name then number", {"\r\nNAME = JOHN DOE\r\nNMBR = 5551234\r\n"}, true, "5551234", "JOHN DOE",
         "5551234 JOHN DOE", 0},
        {"caller-ID error", {"\r\nERRM=NO DATA\r\n"}, true, "NO DATA", "", "NO DATA", 0},
        {"caller ID off", {"\r\nNMBR=5551234\r\n"}, false, nullptr, "", "", 0},
        {"ring, then caller ID", {"\r\nRING\r\n", "\r\nDATE=0315\r\nNMBR=O\r\n", "\r\nRING\r\n"}, true, "O", "",
         "O", 2},
        // Reply words in a name are no replies, and a ring in a name is no ring.
        {"a name holding OK", {"\r\nNMBR=5551234\r\nNAME=BROOKS\r\n", "\r\nRING\r\n"}, true, "5551234", "BROOKS",
         "5551234 BROOKS", 1},
        {"a name holding ok in its own arrival", {"\r\nNMBR=5551234\r\n", "\r\nNAME=Cook\r\n", "\r\nRING\r\n"},
         true, "5551234", "Cook", "5551234 Cook", 1},
        {"a name holding RING in its own arrival",
         {"\r\nRING\r\n", "\r\nNMBR=5551234\r\n", "\r\nNAME=SPRINGER\r\n", "\r\nRING\r\n"}, true, "5551234",
         "SPRINGER", "5551234 SPRINGER", 2},
        {"OK, ERROR and CONNECT lines from an idle modem",
         {"\r\nOK\r\nERROR\r\nCONNECT\r\n", "\r\nRING\r\n", "\r\nNMBR=5551234\r\n"}, true, "5551234", "",
         "5551234", 1},
        // A modem left in voice mode rings with <DLE>R, in a read of its
        // own, cut in two, or beside the caller ID.
        {"rings as <DLE>R", {"\x10R", "\x10", "R", "\r\nNMBR=555\r\n\x10R"}, true, "555", "", "555", 3},
        // The network's text in UTF-8, or in Latin-1 from an older modem;
        // control characters never reach the caller.
        {"a UTF-8 name", {"\r\nNMBR=555\r\nNAME=J\xC3\xBCrgen M\xC3", "\xBCller\r\n"}, true, "555",
         "J\u00FCrgen M\u00FCller", "555 J\u00FCrgen M\u00FCller", 0},
        {"a Latin-1 name", {"\r\nNMBR=555\r\nNAME=J\xFCrgen\r\n"}, true, "555", "J\u00FCrgen", "555 J\u00FCrgen", 0},
        {"control characters", {QByteArray(kControls, sizeof(kControls) - 1)}, true,
         "5551234", "A B", "5551234 A B", 0},
    };
    for (const Case& c : cases) {
        callerId.hide();
        callerId.SetNumber("");
        modem->CallerText.clear();
        settings.cbCallerID = c.callerIdOn;
        modem->EnableAutoRecord();
        QString shownName;
        const auto named = QObject::connect(modem.get(), &TfmModem::CallerIdShown,
                                   [&](const QString&, const QString& name) { shownName = name; });
        for (const QByteArray& a : c.arrivals) Arrive(a);
        QObject::disconnect(named);
        EXPECT_EQ(callerId.isVisible(), c.number != nullptr) << c.name;
        EXPECT_EQ(callerId.Number(), c.number ? QString::fromUtf8(c.number) : QString()) << c.name;
        EXPECT_EQ(shownName, QString::fromUtf8(c.callerName)) << c.name;
        EXPECT_EQ(modem->CallerText, QString::fromUtf8(c.callerText)) << c.name;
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

TEST_F(LineEvents, ALastLineThatNeverEndsIsTakenAfterAShortPause)
{
    QSignalSpy shown(modem.get(), &TfmModem::CallerIdShown);
    Arrive("\r\nDATE = 1107\r\nNMBR = 555");
    EXPECT_TRUE(shown.isEmpty()) << "the rest of the number may follow";
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_EQ(modem->CallerText, "555");
    EXPECT_EQ(modem->UnfinishedLineBytes(), 0);
}

TEST_F(LineEvents, ChatterWithoutLineEndsKeepsNoMoreThanALine)
{
    // 256 KB of text with no line end, as a babbling modem sends it while idle.
    for (int i = 0; i < 4096; ++i) {
        port->Feed(QByteArray(64, 'x'));
        QCoreApplication::processEvents();
    }
    EXPECT_LE(modem->UnfinishedLineBytes(), TLineReader::kMaxLine);
    EXPECT_LE(modem->RxText.size(), TLineReader::kMaxLine);
    Arrive("\r\nRING\r\n\r\nNMBR=5551234\r\n");
    EXPECT_EQ(modem->RingCount, 1);
    EXPECT_EQ(modem->CallerText, "5551234");
}

TEST_F(LineEvents, ACallerLongerThanTheCatalogueKeepsIsCutAndTheCutIsLogged)
{
    QString shownName;
    QObject::connect(modem.get(), &TfmModem::CallerIdShown,
                     [&](const QString&, const QString& name) { shownName = name; });
    Arrive("\r\nNMBR=5551234\r\nNAME=" + QByteArray(300, 'W') + "\r\n");
    EXPECT_EQ(modem->CallerText, "5551234 " + QString(247, QLatin1Char('W')));
    EXPECT_EQ(shownName, QString(300, QLatin1Char('W'))) << "the window shows what it has room for";
    EXPECT_TRUE(LogLines().contains("Caller ID cut to 255 characters"));
}

TEST_F(LineEvents, ARejectedCallersNumberIsNotGivenToTheNextCall)
{
    settings.seRejectRings.SetValue(2);
    Arrive("\r\nRING\r\n\r\nNMBR=5551234\r\n");
    Arrive("\r\nRING\r\n");
    ASSERT_TRUE(modem->Rejected);
    modem->tmRingSpanTimer();  // the caller hung up
    Arrive("\r\nRING\r\n");   // the next call brings no caller ID
    modem->tmRingSpanTimer();
    EXPECT_TRUE(modem->StartRequest);
    EXPECT_EQ(modem->CallerText, "");
}

TEST_F(LineEvents, ACallerKeptByTheLastRunGoesToTheCallStillRinging)
{
    struct Case {
        const char* name;
        qint64 ageMs;
        QByteArray firstArrival;
        int ringTimeOutMs;
        int quietMs;  // between the line being watched and the first ring
        const char* callerText;
    };
    for (const Case& c : {Case{"still ringing", 6000, "\r\nRING\r\n", 5000, 0, "555 JANE"},
                          Case{"kept too long ago", 200000, "\r\nRING\r\n", 5000, 0, ""},
                          Case{"with a caller ID of its own", 6000, "\r\nNMBR=777\r\n\r\nRING\r\n", 5000, 0, "777"},
                          Case{"first ring after a ring time-out", 6000, "\r\nRING\r\n", 10, 30, ""}}) {
        callerId.hide();
        modem->CallerText.clear();
        modem->RingTimeoutKnown = true;
        modem->RingTimeoutMs = c.ringTimeOutMs;
        modem->ResumeCallerId("555 JANE", c.ageMs);
        modem->EnableAutoRecord();
        Pump(c.quietMs);
        Arrive(c.firstArrival);
        EXPECT_EQ(modem->CallerText, c.callerText) << c.name;
        EXPECT_EQ(callerId.isVisible(), *c.callerText != 0) << c.name;
        // Only the first call after the start may take it.
        modem->tmRingSpanTimer();
        modem->CallerText.clear();
        modem->EnableAutoRecord();
        Arrive("\r\nRING\r\n");
        EXPECT_EQ(modem->CallerText, "") << c.name;
        modem->tmRingSpan.stop();
    }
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
