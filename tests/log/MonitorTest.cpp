/*
 * Exercises the event log TfmMonitor: at construction it takes in the lines already in its file
 * and adds a session line, and each line from Log or Append is written at once. Only Log checks
 * the list; at 1000 or more lines it empties it, and the next line rewrites the file with just the
 * lines since. A failed write keeps the lines and is passed once to the callback given at
 * construction.
 */
#include "log/Monitor.h"
#include "support/ScriptedPrompts.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace qvr;
using qvr::test::TTestHome;

namespace {

// Written at each construction. Lines() holds it without the CRLF, hence the trimmed() calls.
const QByteArray kNewSession = "------------ New session ------------\r\n";

TEST(Monitor, EachRunAddsANewSessionLineToThePreviousOnes)
{
    TTestHome home(false);
    { TfmMonitor log(home.File("Events.log")); }
    EXPECT_EQ(home.Read("Events.log"), kNewSession);
    {
        TfmMonitor log(home.File("Events.log"));
        log.Log("ring");
        EXPECT_EQ(log.Lines(), (QStringList{kNewSession.trimmed(), kNewSession.trimmed(), "ring"}));
    }
    EXPECT_EQ(home.Read("Events.log"), kNewSession + kNewSession + "ring\r\n");
}

TEST(Monitor, AtAThousandLinesTheyAreWrittenAndEmptied)
{
    TTestHome home(false);
    QByteArray expected = kNewSession;
    {
        TfmMonitor log(home.File("Events.log"));
        // With the session line, the 999th Log brings the list to 1000, the point at which it is
        // emptied.
        for (int i = 1; i <= 999; ++i) {
            log.Log(QString::number(i));
            expected += QByteArray::number(i) + "\r\n";
        }
        EXPECT_TRUE(log.Lines().isEmpty());
        EXPECT_EQ(home.Read("Events.log"), expected) << "exactly those 1000 lines until exit";
        log.Log("after");
    }
    EXPECT_EQ(home.Read("Events.log"), "after\r\n") << "older lines are gone at exit";
}

TEST(Monitor, AppendedLinesAreCheckedAtTheNextLog)
{
    TTestHome home(false);
    TfmMonitor log(home.File("Events.log"));
    // Append never empties, so 1200 of them plus the session line make 1201, and the next Log
    // finds 1202.
    for (int i = 0; i < 1200; ++i) log.Append("x");
    EXPECT_EQ(log.Lines().size(), 1201);
    log.Log("y");
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(home.Read("Events.log").count("\r\n"), 1202);
}

TEST(Monitor, EachLineIsInTheFileAsSoonAsItIsLogged)
{
    TTestHome home(false);
    home.Write("Events.log", "earlier\r\n");
    TfmMonitor log(home.File("Events.log"));
    EXPECT_EQ(home.Read("Events.log"), "earlier\r\n" + kNewSession);
    log.Log("ring");
    log.Append("ring");
    EXPECT_EQ(home.Read("Events.log"), "earlier\r\n" + kNewSession + "ring\r\nring\r\n")
        << "nothing waits for the exit: a kill keeps every line";
    // earlier, the session line, the two rings and these 996 make 1000, so the last of them
    // empties the list.
    for (int i = 0; i < 996; ++i) log.Log("x");
    ASSERT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(home.Read("Events.log").count("\r\n"), 1000);
    log.Log("next");
    EXPECT_EQ(home.Read("Events.log"), "next\r\n") << "the file holds the lines since the last save";
}

TEST(Monitor, ControlCharactersAreShownSoOneCallIsOneLine)
{
    TTestHome home(false);
    {
        TfmMonitor log(home.File("Events.log"));
        log.Log("0123 456789\r\n-- Recording stopped");
        log.Append(QString("NAME\x1b[2J\tX\x7f") + QChar(0x2028) + QChar(0x85) + "end");
        EXPECT_EQ(log.Lines().size(), 3);
    }
    const QList<QByteArray> lines = home.Read("Events.log").split('\n');
    ASSERT_EQ(lines.size(), 4);  // three lines and the empty piece after the last break
    EXPECT_EQ(lines[1], "0123 456789\\r\\n-- Recording stopped\r");
    EXPECT_EQ(lines[2], "NAME\\x1b[2J\\tX\\x7f\\u2028\\x85end\r");
    EXPECT_EQ(VisibleLogLine("Caller ID: 0123 (Müller)"), "Caller ID: 0123 (Müller)");
}

TEST(Monitor, AFailedWriteIsReportedOnceAndKeepsTheLines)
{
    test::TScriptedPrompts prompts;
    QStringList reported;
    {
        TfmMonitor log(QStringLiteral("/nonexistent-folder-of-quorvel/Events.log"),
                       [&](const QString& message) { reported << message; });
        for (int i = 0; i < 1500; ++i) log.Log("x");
        EXPECT_EQ(log.Lines().size(), 1501);
    }
    EXPECT_EQ(reported, QStringList{"Unable to write to /nonexistent-folder-of-quorvel/Events.log"});
    EXPECT_TRUE(prompts.Shown.isEmpty()) << "the program shows it";
}

}  // namespace
