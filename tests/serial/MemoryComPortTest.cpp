/*
 * Drives the in-memory serial port the way the engine does. Fed chunks arrive through the
 * TriggerAvail signal, one notification per chunk carrying its byte count. The handler then reads
 * exactly that many bytes with GetChar. The tests also cover what is written out, pending output
 * against free space, the error kind each open failure throws, and a vanishing device that reports
 * once and closes through a queued call. Feeding or writing is only accepted once SetOpen(true)
 * has succeeded.
 */
#include "engine/serial/MemoryComPort.h"
#include "engine/serial/SerialErrors.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

// What a handler reads: exactly the count it is told, one byte at a time.
struct TReader {
    explicit TReader(TComPort& port)
    {
        // Each notification records its count, reads that many bytes, then notes what is still
        // buffered. That checks the count covers the whole chunk.
        QObject::connect(&port, &TComPort::TriggerAvail, [this, &port](int count) {
            counts.push_back(count);
            for (int i = 0; i < count; ++i) text.append(char(port.GetChar()));
            leftAfterRead = port.InBuffUsed();
        });
    }
    std::vector<int> counts;
    QByteArray text;
    // -1 until the first notification, so a value of 0 proves a read really ran.
    int leftAfterRead = -1;
};

TEST(MemoryComPort, EachFedChunkIsOneCountNotification)
{
    TMemoryComPort port;
    TReader reader(port);
    port.SetOpen(true);
    port.Feed("\r\nRI");
    port.Feed("NG\r\n\r\nNMBR = 0123");
    port.Feed(QByteArray(1, '\x10'));
    // The test waits on the event loop because the notifications are not delivered inside Feed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reader.counts.size() == 3; }, 2000));
    // "NG\r\n\r\nNMBR = 0123" is 17 bytes: 2 + 4 + 4 + 3 + 4.
    EXPECT_EQ(reader.counts, (std::vector<int>{4, 17, 1}));
    EXPECT_EQ(reader.text, QByteArray("\r\nRING\r\n\r\nNMBR = 0123\x10"));
    EXPECT_EQ(reader.leftAfterRead, 0);
    // Reading from an empty input buffer throws instead of returning a byte.
    EXPECT_THROW(port.GetChar(), ESerialPortError);
}

TEST(MemoryComPort, ChunksFedWhileClosedAreLost)
{
    TMemoryComPort port;
    TReader reader(port);
    port.Feed("lost");
    port.SetOpen(true);
    port.Feed("kept");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reader.text.isEmpty(); }, 2000));
    // A short extra wait gives any late delivery of "lost" a chance to show before the text is
    // compared.
    QTest::qWait(20);
    EXPECT_EQ(reader.text, "kept");
}

TEST(MemoryComPort, WritesAreKeptAndPendingOutputLowersFreeSpace)
{
    TMemoryComPort port;
    QByteArray seen;
    port.OnWrite = [&](const QByteArray& b) { seen += b; };
    // Writing to a closed port throws, and the text is not recorded.
    EXPECT_THROW(port.PutString("atz\r"), ESerialPortError);
    port.SetOpen(true);
    port.PutString("atz\r");
    port.PutString("atE0\r");
    EXPECT_EQ(port.Written(), "atz\ratE0\r");
    EXPECT_EQ(seen, "atz\ratE0\r");
    // 2048 bytes are free with nothing pending. 2040 pending leaves 8, and more than the buffer
    // holds clamps to 0 rather than going negative.
    EXPECT_EQ(port.OutBuffFree(), 2048);
    port.SetPendingOutput(2040);
    EXPECT_EQ(port.OutBuffFree(), 8);
    port.SetPendingOutput(5000);
    EXPECT_EQ(port.OutBuffFree(), 0);
}

TEST(MemoryComPort, OpenFailuresRaiseTheirKinds)
{
    TMemoryComPort port;
    QSignalSpy opened(&port, &TComPort::PortOpen);
    port.SetOpenResult(TMemoryComPort::TOpenResult::BadId);
    EXPECT_THROW(port.SetOpen(true), EBadId);
    port.SetOpenResult(TMemoryComPort::TOpenResult::InOutError);
    EXPECT_THROW(port.SetOpen(true), EInOutError);
    port.SetOpenResult(TMemoryComPort::TOpenResult::OtherError);
    try {
        port.SetOpen(true);
        ADD_FAILURE() << "no error raised";
    } catch (const EBadId&) {
        ADD_FAILURE() << "wrong kind";
    } catch (const EInOutError&) {
        ADD_FAILURE() << "wrong kind";
    } catch (const ESerialPortError& e) {
        EXPECT_STREQ(e.ClassName(), "ESerialPortError");
    }
    EXPECT_FALSE(port.IsOpen());
    // A failed open never emits PortOpen.
    EXPECT_EQ(opened.count(), 0);
}

TEST(MemoryComPort, VanishingReportsOnceAndClosesFromTheEventLoop)
{
    TMemoryComPort port;
    QSignalSpy failed(&port, &TComPort::InOutError);
    QSignalSpy closed(&port, &TComPort::PortClose);
    port.SetOpen(true);
    port.Vanish();
    // A second Vanish on the same opening raises no second InOutError.
    port.Vanish();
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(port.IsOpen());  // closed through a queued call, not inside the error
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, 2000));
    EXPECT_FALSE(port.IsOpen());
}

TEST(MemoryComPort, AQueuedCloseDoesNotCloseALaterOpening)
{
    TMemoryComPort port;
    port.SetOpen(true);
    port.Vanish();
    // The close queued by Vanish must not shut the port once it has been closed and reopened.
    port.SetOpen(false);  // the owner closed it first and opened it again
    port.SetOpen(true);
    QTest::qWait(20);
    EXPECT_TRUE(port.IsOpen());
}

}  // namespace
