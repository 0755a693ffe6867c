/*
 * Tests TfmModem's command channel against the fixture's in-memory port. replies maps each command
 * to the bytes the port answers with, sent collects the written commands, and monitor holds the
 * log. The tests cover how reply words decide a result, queries, replies split across arrivals,
 * refusal when output space is short, opening and closing the port, device failure, and the
 * commands InitModem sends.
 */
#include "EngineFixture.h"

#include <QSignalSpy>

using namespace qvr;

namespace {

using CommandChannel = test::EngineFixture;

TEST_F(CommandChannel, ReplyWordsDecideTheResult)
{
    struct Case {
        const char* reply;
        const char* expected;
        int result;
        const char* logged;
    };
    Open();
    // The first recognised reply word decides: OK before ERROR gives crOk. A word other than the
    // expected one gives crOtherReply. The log shows the command, then the reply word in lower
    // case, or "time out" when, as the last row expects, a mixed-case "Ok" is not taken as a
    // reply.
    for (const Case& c : {Case{"\r\nOK\r\n", "OK", crOk, "OK"}, Case{"\r\nok\r\n", "OK", crOk, "OK"},
                          Case{"\r\nOK\r\nERROR\r\n", "ok", crOk, "ok"}, Case{"\r\nERROR\r\n", "ok", crError, "error"},
                          Case{"\r\nCONNECT\r\n", "ok", crOtherReply, "connect"},
                          Case{"\r\nOK\r\n", "CONNECT", crOtherReply, "ok"},
                          Case{"\r\nCONNECT\r\n", "connect", crOk, "connect"},
                          Case{"\r\nOk\r\n", "ok", crTimeOut, "time out"}}) {
        replies["at+vls=1"] = c.reply;
        const int before = monitor.Lines().size();
        EXPECT_EQ(modem->SendCommand("at+vls=1", "at+vls=1", c.expected), c.result) << c.reply;
        EXPECT_EQ(monitor.Lines().mid(before), (QStringList{"at+vls=1", c.logged})) << c.reply;
    }
}

TEST_F(CommandChannel, QueryModemReturnsTheReplyWithoutTheFinalOk)
{
    Open();
    replies["at+vsm=?"] = "\r\n128,\"8-BIT LINEAR\",8,0,(7200,8000),(0),(0)\r\n\r\nOK\r\n";
    QString reply;
    const int before = monitor.Lines().size();
    EXPECT_EQ(modem->QueryModem("at+vsm=?", reply), crOk);
    // The reply comes back trimmed, with the final OK removed.
    EXPECT_EQ(reply, "128,\"8-BIT LINEAR\",8,0,(7200,8000),(0),(0)");
    EXPECT_EQ(monitor.Lines().size(), before) << "queries write nothing to the log";
    replies["ati3"] = "\r\nERROR\r\n";
    EXPECT_EQ(modem->QueryModem("ati3", reply), crError);
    // On an ERROR reply the text holds "error".
    EXPECT_EQ(reply, "error");
}

TEST_F(CommandChannel, AReplySplitOverArrivalsIsFoundWhenComplete)
{
    Open();
    replies["at"] = "";
    // The reply arrives in two pieces during the write, so SendCommand must join the arrivals
    // before it matches the word.
    port->OnWrite = [this](const QByteArray& bytes) {
        sent << QString::fromLatin1(bytes).trimmed();
        port->Feed("\r\nO");
        port->Feed("K\r\n");
    };
    EXPECT_EQ(modem->SendCommand("at", "at", "ok"), crOk);
}

TEST_F(CommandChannel, ACommandLongerThanTheFreeOutputSpaceIsNotSent)
{
    Open();
    // With 2048 - 5 bytes pending, the test expects neither command to fit: nothing is sent or
    // logged, and tmCmdTimeout stays stopped.
    port->SetPendingOutput(2048 - 5);
    const int before = monitor.Lines().size();
    EXPECT_EQ(modem->SendCommand("at+vls=1", "at+vls=1", "ok"), crNoRoom);
    EXPECT_FALSE(modem->SendCommandNoWait("at+vrx", "Receiving data..."));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(monitor.Lines().size(), before);
    EXPECT_FALSE(modem->tmCmdTimeout.isActive());
}

TEST_F(CommandChannel, OpenPortOnAnOpenPortSendsNothing)
{
    Open();
    // Reopening an open port succeeds and sends no init commands.
    EXPECT_TRUE(modem->OpenPort(1, true));
    EXPECT_TRUE(sent.isEmpty());
    port->SetOpenResult(TMemoryComPort::TOpenResult::BadId);
    ASSERT_TRUE(modem->ClosePort());
    EXPECT_FALSE(modem->PortOpen);
    EXPECT_FALSE(modem->OpenPort(1, true));
    // The test expects baud item 7 to mean no speed, so OpenPort fails even though the port itself
    // would now open.
    settings.cbBaudrate.SetItemIndex(7);
    port->SetOpenResult(TMemoryComPort::TOpenResult::Opens);
    EXPECT_FALSE(modem->OpenPort(1, true)) << "no speed selected: nothing to open with";
}

TEST_F(CommandChannel, AFailingDeviceIsSaidWithItsCauseBeforeThePortCloses)
{
    Open();
    QSignalSpy failed(modem.get(), &TfmModem::PortFailed);
    QSignalSpy closed(modem.get(), &TfmModem::PortClosed);
    port->Vanish();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "COM1: the device went away");
    // Vanish makes the engine emit PortFailed with its cause at once, while PortClosed comes later
    // from the event loop; that is why closed.wait is needed.
    EXPECT_TRUE(closed.isEmpty()) << "listeners hear of the failure while the port is still open";
    EXPECT_EQ(LogLines().last(), "Modem device failed: COM1: the device went away");
    ASSERT_TRUE(closed.wait(1000));
    EXPECT_FALSE(modem->PortOpen);
}

TEST_F(CommandChannel, InitModemSendsTheFixedCommandsAndTheCallerIdCommand)
{
    struct Case {
        bool callerId;
        const char* forCallerId;
        QStringList commands;
        const char* callerText;  // cleared only when caller ID was enabled
    };
    const QStringList fixed = {"atz", "atE0", "ath0", "ats0=0"};
    // With caller ID on, the configured command follows the fixed ones and CallerText is cleared.
    // "none" adds nothing and keeps the text. With caller ID off, at+vcid=0 is sent and the text
    // is kept.
    for (const Case& c : {Case{true, "at+vcid=1", fixed + QStringList{"at+vcid=1"}, ""},
                          Case{true, "none", fixed, "old"}, Case{true, "", fixed + QStringList{""}, ""},
                          Case{false, "at+vcid=1", fixed + QStringList{"at+vcid=0"}, "old"}}) {
        settings.cbCallerID = c.callerId;
        ModemParams.ForCallerId = c.forCallerId;
        Open();
        modem->CallerText = "old";
        modem->InitModem();
        EXPECT_EQ(sent, c.commands) << c.forCallerId;
        EXPECT_EQ(modem->CallerText, c.callerText) << c.forCallerId << (c.callerId ? " on" : " off");
        // Closing the port lets the next round call Open again.
        ASSERT_TRUE(modem->ClosePort());
    }
}

}  // namespace
