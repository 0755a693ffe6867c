// The serial port against the simulated modem on a real pseudo-terminal.

#include "engine/serial/PortFaults.h"
#include "engine/serial/SerialComPort.h"
#include "engine/serial/SerialErrors.h"
#include "engine/serial/TickWait.h"
#include "modemsim/ModemSim.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace qvr;
using namespace qvr::modemsim;

namespace {

class SerialComPortTest : public ::testing::Test {
protected:
    void StartSim(TSimOptions options = {})
    {
        // Without a personality, the default profile from MODEMSIM_PROFILE_DIR is used.
        if (options.personality.name.isEmpty())
            options.personality = LoadPersonality("conexant", {MODEMSIM_PROFILE_DIR});
        // A link of our own: pseudo-terminal numbers are reused at once by
        // other tests running beside this one.
        options.linkPath = home.File("modem");
        sim = std::make_unique<TModemSim>(std::move(options));
        // The port finds the simulator through the [Ports] mapping, so COM1 is pointed at its path
        // before the number is set.
        home.Ini().WriteString("Ports", "COM1", sim->PortPath());
        port.SetComNumber(1);
    }

    // Reads as a handler must: exactly the count notified, byte by byte.
    void ReadEverything()
    {
        // The checks inside fail the test whenever the announced count differs from InBuffUsed, or
        // bytes remain after reading that many.
        QObject::connect(&port, &TComPort::TriggerAvail, [this](int count) {
            counts.push_back(count);
            EXPECT_EQ(count, port.InBuffUsed());
            for (int i = 0; i < count; ++i) received.append(char(port.GetChar()));
            EXPECT_EQ(port.InBuffUsed(), 0);
        });
    }

    bool WaitFor(const QByteArray& text, int ms = 3000)
    {
        // qWaitFor serves events meanwhile, and that is what delivers notifications to the
        // handler.
        return QTest::qWaitFor([&] { return received.contains(text); }, ms);
    }

    test::TTestHome home;
    std::unique_ptr<TModemSim> sim;
    TSerialComPort port;
    std::vector<int> counts;
    QByteArray received;
};

TEST_F(SerialComPortTest, OpenAndCloseRaiseTheirEventsBeforeReturning)
{
    StartSim();
    // The spies are read right after SetOpen with no waiting, so both signals must be emitted
    // synchronously.
    QSignalSpy opened(&port, &TComPort::PortOpen);
    QSignalSpy closed(&port, &TComPort::PortClose);
    port.SetBaud(57600);
    port.SetHWFlowOptions(hwfUseRTS | hwfRequireCTS);
    port.SetOpen(true);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.DevicePath(), sim->PortPath());
    port.SetOpen(true);  // already open: nothing happens
    EXPECT_EQ(opened.count(), 1);
    port.SetHWFlowOptions({});
    port.SetSWFlowOptions(swfBoth);  // applied to the open port
    port.SetOpen(false);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(port.IsOpen());
    // After closing, the simulated modem's line goes back on hook within a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sim->Interpreter().State().LineOffHook(); }, 1000));
}

TEST_F(SerialComPortTest, TheLineSettingsReachTheDevice)
{
    StartSim();
    struct Case {
        int baud;
        THWFlowOptions hw;
        TSWFlowOptions sw;
        bool hardwareFlow;
        bool softwareFlow;
    };
    const Case cases[] = {{57600, hwfUseRTS | hwfRequireCTS, swfNone, true, false},
                          {115200, {}, swfBoth, false, true},
                          {57600, {}, swfNone, false, false}};
    // Set before the opening, then changed on the open port.
    port.SetBaud(cases[0].baud);
    port.SetHWFlowOptions(cases[0].hw);
    port.SetSWFlowOptions(cases[0].sw);
    port.SetOpen(true);
    // Each case changes flow control and speed on the open port, then reads the device's settings
    // back; every case must keep 8 data bits, no parity and one stop bit.
    for (const Case& c : cases) {
        port.SetHWFlowOptions(c.hw);
        port.SetSWFlowOptions(c.sw);
        port.SetBaud(c.baud);
        const std::optional<TLineSettings> line = sim->LineSettings();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->baud, c.baud);
        EXPECT_EQ(line->hardwareFlow, c.hardwareFlow) << c.baud;
        EXPECT_EQ(line->softwareFlow, c.softwareFlow) << c.baud;
        EXPECT_EQ(line->dataBits, 8);
        EXPECT_FALSE(line->parity);
        EXPECT_FALSE(line->twoStopBits);
    }
}

TEST_F(SerialComPortTest, ARepliesArrivesByCountNotificationsReadByteByByte)
{
    StartSim();
    ReadEverything();
    port.SetOpen(true);
    port.PutString("ATI3\r");
    ASSERT_TRUE(WaitFor("OK\r\n"));
    // Echo is on in this profile, so the command comes back ahead of the reply.
    EXPECT_EQ(received, "ATI3\r\r\nCX93001-EIS_V0.2013-V92\r\n\r\nOK\r\n");
    EXPECT_FALSE(counts.empty());
}

TEST_F(SerialComPortTest, ASplitReplyArrivesAsSeveralNotifications)
{
    TSimOptions options;
    options.faults.Add(ParseFault(TFault::Kind::Split, "AT+VSM=?@10,40"));
    options.splitGapMs = 80;
    StartSim(std::move(options));
    ReadEverything();
    port.SetOpen(true);
    // ATE0 turns echo off first, so the later counts cover only the split reply's pieces.
    port.PutString("ATE0\r");
    ASSERT_TRUE(WaitFor("OK\r\n"));
    received.clear();
    counts.clear();
    port.PutString("AT+VSM=?\r");
    ASSERT_TRUE(WaitFor("OK\r\n"));
    EXPECT_GE(counts.size(), 3u);
    // Cuts at 10 and 40 with 80 ms between pieces give notifications of 10 bytes and then 30.
    EXPECT_EQ(counts.at(0), 10);
    EXPECT_EQ(counts.at(1), 30);
    EXPECT_TRUE(received.startsWith("\r\n0,\"SIGNED PCM\",8,0,8000,0,0\r\n1,"));
}

TEST_F(SerialComPortTest, DiscardDropsWhatWaitsAndNothingOfItComesBack)
{
    StartSim();
    QSignalSpy avail(&port, &TComPort::TriggerAvail);
    port.SetOpen(true);
    sim->Inject("\r\nRING\r\n");
    // The 8 RING bytes sit unread in the input buffer before the discard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.InBuffUsed() == 8; }, 3000));
    port.FlushInBuffer();
    EXPECT_EQ(port.InBuffUsed(), 0);
    EXPECT_FALSE(port.CharReady());
    // The reader is attached only after the discard, so any discarded byte delivered later would
    // show in received.
    ReadEverything();
    port.PutString("AT\r");
    ASSERT_TRUE(WaitFor("OK\r\n"));
    EXPECT_EQ(received, "AT\r\r\nOK\r\n");
}

TEST_F(SerialComPortTest, FreeOutputSpaceIsTheBufferLessTheBytesWaiting)
{
    StartSim();
    port.SetOpen(true);
    // The output buffer holds 2048 bytes, and free space is that less what still waits to be
    // written.
    EXPECT_EQ(port.OutSize(), 2048);
    EXPECT_EQ(port.OutBuffFree(), 2048);
    const QByteArray line(300, 'x');
    port.PutString(line);
    // Qt writes when the event loop runs: until then the line is waiting.
    EXPECT_EQ(port.OutBuffUsed(), 300);
    EXPECT_EQ(port.OutBuffFree(), 2048 - 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.OutBuffFree() == 2048; }, 3000));
}

TEST_F(SerialComPortTest, TheOkTriggerFiresInAnyCaseWithItsHandle)
{
    TSimOptions options;
    // Every AT line is answered one byte per write, so the OK trigger must match across separate
    // arrivals.
    options.faults.Add(ParseFault(TFault::Kind::Bytewise, "AT"));
    StartSim(std::move(options));
    port.SetOpen(true);
    std::vector<TTriggerHandle> heard;
    const int handler = port.RegisterTriggerHandler([&](TTriggerHandle h) { heard.push_back(h); });
    const TTriggerHandle ok = port.AddDataTrigger("OK", true);
    ASSERT_NE(ok, 0);
    port.PutString("AT\r\n");  // answered one byte at a time
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.empty(); }, 3000));
    EXPECT_EQ(heard, std::vector<TTriggerHandle>{ok});

    // The trigger was added with true and matches lower case as well.
    sim->Inject("\r\nok\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }, 3000));
    EXPECT_EQ(heard.back(), ok);

    // A removed trigger fires nothing, and once the handler is deregistered even a new trigger
    // reaches no one.
    port.RemoveTrigger(ok);
    sim->Inject("\r\nOK\r\n");
    QTest::qWait(200);
    EXPECT_EQ(heard.size(), 2u);

    const TTriggerHandle again = port.AddDataTrigger("ok", true);
    port.DeregisterTriggerHandler(handler);
    sim->Inject("\r\nOK\r\n");
    QTest::qWait(200);
    EXPECT_EQ(heard.size(), 2u);
    port.RemoveTrigger(again);
}

TEST_F(SerialComPortTest, TheTickWaitLetsPortEventsThrough)
{
    StartSim();
    ReadEverything();
    port.SetOpen(true);
    port.PutString("AT\r");
    QElapsedTimer clock;
    clock.start();
    // A tick counts as at least 55 ms; the wait must serve port events, so the handler has seen OK
    // before it ends.
    DelayTicks(9);
    EXPECT_GE(clock.elapsed(), 9 * 55);
    EXPECT_TRUE(received.contains("OK\r\n"));  // delivered during the wait
}

TEST_F(SerialComPortTest, AMissingOrHeldDeviceIsABadPort)
{
    StartSim();
    // COM2 points at a path that does not exist.
    home.Ini().WriteString("Ports", "COM2", home.File("no-such-device"));
    TSerialComPort missing;
    missing.SetComNumber(2);
    QSignalSpy opened(&missing, &TComPort::PortOpen);
    try {
        missing.SetOpen(true);
        ADD_FAILURE() << "opened a missing device";
    } catch (const EBadId& e) {
        EXPECT_STREQ(e.ClassName(), "EBadId");
        EXPECT_NE(QString::fromStdString(e.what()).indexOf("COM2 (" + home.File("no-such-device") + ")"), -1)
            << "the port and its device";
        EXPECT_EQ(e.Fault(), TPortFault::NoDevice);
    }
    // A failed open emits no PortOpen and leaves the port closed.
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(missing.IsOpen());

    // The kind of failure decides what the user is told to do.
    const auto faultOf = [](TSerialComPort& p) {
        try {
            p.SetOpen(true);
        } catch (const EBadId& e) {
            return e.Fault();
        }
        return TPortFault::Other;
    };
    TSerialComPort unmapped;
    // COM0 has no mapping at all.
    unmapped.SetComNumber(0);
    EXPECT_EQ(faultOf(unmapped), TPortFault::NotMapped);

    port.SetOpen(true);
    TSerialComPort second;
    second.SetComNumber(1);
    EXPECT_EQ(faultOf(second), TPortFault::Busy) << "held by the first";
}

TEST(PortFaults, EachCauseSaysWhatToDo)
{
    struct Case {
        TPortFault fault;
        const char* remedy;
    };
    for (const Case& c : {Case{TPortFault::NotMapped, "[Ports] section of qvr.ini"},
                          Case{TPortFault::NoDevice, "ls /dev/serial/by-id"},
                          Case{TPortFault::NoPermission, "add your user to the 'dialout' group and log in again"},
                          Case{TPortFault::Busy, "another program holds the port (ModemManager? see README)"}}) {
        // The remedy for each cause follows the given text after a colon and a space; Other
        // returns the text as given.
        const QString text = PortOpenFailureText("COM3 (/dev/ttyACM2) says why", c.fault);
        EXPECT_TRUE(text.startsWith("COM3 (/dev/ttyACM2) says why: ")) << text.toStdString();
        EXPECT_TRUE(text.contains(c.remedy)) << text.toStdString();
    }
    EXPECT_EQ(PortOpenFailureText("COM3: something else", TPortFault::Other), "COM3: something else");
}

TEST_F(SerialComPortTest, TheDeviceVanishingIsOneInOutErrorThenAClose)
{
    StartSim();
    QSignalSpy failed(&port, &TComPort::InOutError);
    QSignalSpy closed(&port, &TComPort::PortClose);
    port.SetOpen(true);
    // Vanish removes the device from under the open port.
    sim->Vanish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 3000));
    QTest::qWait(100);  // a flood of device errors would show here
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(port.IsOpen());
    // Once closed, writing throws ESerialPortError.
    EXPECT_THROW(port.PutString("AT\r"), ESerialPortError);
    EXPECT_THROW(port.SetOpen(true), EBadId);  // the device and its link are gone
}

}  // namespace
