// Desktop notices through org.freedesktop.Notifications on a private
// session bus, with a stand-in service.

#include "library/catalogue/CallerText.h"
#include "notify/CallerDescription.h"
#include "notify/DBusNotifications.h"
#include "notify/DesktopNotices.h"
#include "notify/NoticeTexts.h"
#include "notify/StandInNotifications.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace qvr::test {
namespace {

TEST(CallerLines, NameTheCallerAsWellAsTheLineAndBookDo)
{
    struct TCase {
        TCallerDescription Caller;
        QStringList Lines;
    };
    // A book name wins over the line's name. The line's name is added in parentheses only when it
    // differs by more than letter case, as J DOE does from Jane Doe. P, anonymous and O become
    // fixed texts, and an empty or all-blank caller is No caller ID.
    const TCase cases[] = {
        {{"5551234567", "", ""}, {"5551234567"}},
        {{"5551234567", "JANE DOE", ""}, {"JANE DOE", "5551234567"}},
        {{"5551234567", "JANE DOE", "Jane Doe"}, {"Jane Doe", "5551234567"}},
        {{"5551234567", "J DOE", "Jane Doe"}, {"Jane Doe (J DOE)", "5551234567"}},
        {{"5551234567", "", "Jane Doe"}, {"Jane Doe", "5551234567"}},
        {{"P", "P", ""}, {"Private number"}},
        {{"anonymous", "", ""}, {"Private number"}},
        {{"O", "O", ""}, {"Number not available"}},
        {{"", "", ""}, {"No caller ID"}},
        {{"  ", " ", ""}, {"No caller ID"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CallerLines(c.Caller), c.Lines) << c.Caller.Number.toStdString() << "|" << c.Caller.IdName.toStdString();
    EXPECT_EQ(RingingNotice({"777", "", ""}).Summary, "Incoming call");
    // 75 seconds is shown as minutes and seconds: 01:15.
    const TNoticeText recorded = RecordingNotice({"777", "Ann", ""}, 75);
    EXPECT_EQ(recorded.Summary, "Call recorded");
    EXPECT_EQ(recorded.Body, "Ann\n777\nLength: 01:15");
}

TEST(CallerText, ARowsCommentSplitsIntoNumberAndName)
{
    struct TCase {
        QString Comment;
        QString Number;
        QString Name;
    };
    // In these cases the first word is the number when it is digits, with or without a leading +,
    // or a bare P or O; otherwise the whole comment is the name. A line break after the number
    // drops "NAME = " from the name.
    const TCase cases[] = {
        {" ", "", ""},
        {"0123456789", "0123456789", ""},
        {"0123456789 JANE DOE", "0123456789", "JANE DOE"},
        {"+1 (555) 123-4567", "+1", "(555) 123-4567"},  // a number with blanks is not what the line sends
        {"+15551234567 Jane", "+15551234567", "Jane"},
        {"4075551212\r\nNAME = JOHN DOE", "4075551212", "JOHN DOE"},
        {"P P", "P", "P"},
        {"O", "O", ""},
        {"Interrupted recording", "", "Interrupted recording"},
        {"Jane Doe", "", "Jane Doe"},
        {"NO DATA", "", "NO DATA"},
    };
    for (const TCase& c : cases) {
        const TCallerParts parts = SplitCallerText(c.Comment);
        EXPECT_EQ(parts.Number, c.Number) << c.Comment.toStdString();
        EXPECT_EQ(parts.Name, c.Name) << c.Comment.toStdString();
    }
}

class Notices : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test proceeds without the
        // bus.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the tests run on a private session bus";
    }
    // Waits on the bus until `count` notices reached the stand-in.
    bool NoticesReach(TStandInNotifications& service, qsizetype count)
    {
        // qWaitFor keeps the event loop running, which the asynchronous bus replies need, and
        // gives up after 5000 ms.
        return QTest::qWaitFor([&] { return service.Notices.size() >= count; }, 5000);
    }

    // The predicates given to TDesktopNotices capture this, so a change to the field is seen at
    // the next check, even after construction.
    bool enabled = true;
};

TEST_F(Notices, ARingingCallIsToldUpdatedAsItsCallerComesAndTakenAwayWhenItEnds)
{
    TStandInNotifications service;
    ASSERT_TRUE(service.Register());
    TDBusNotifications bus;
    TDesktopNotices notices(bus, [this] { return enabled; });

    // The first ring alone sends nothing while no caller is known. CallRinging with the number
    // brings the first notice.
    notices.RingCounted(1);
    notices.CallRinging({"5551234567", "", ""});
    // The name comes before the service has answered for the number.
    notices.CallRinging({"5551234567", "JANE DOE", ""});
    ASSERT_TRUE(NoticesReach(service, 2));
    const auto& first = service.Notices[0];
    EXPECT_EQ(first.AppName, "Quorvel");
    EXPECT_EQ(first.Summary, "Incoming call");
    EXPECT_EQ(first.Body, "5551234567");
    // A replaces id of 0 asks the notification service for a new notice rather than an update.
    EXPECT_EQ(first.ReplacesId, 0u);
    EXPECT_EQ(first.Hints.value("desktop-entry").toString(), "quorvel");
    const auto& update = service.Notices[1];
    EXPECT_EQ(update.ReplacesId, first.Id) << "the same notice, brought up to date";
    EXPECT_EQ(update.Body, "JANE DOE\n5551234567");

    notices.RingCounted(2);  // the caller is known: no second notice
    notices.RingingOver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.ClosedIds.isEmpty(); }, 5000));
    // Only the one ringing notice is closed, and the second ring and RingingOver send no new
    // notice.
    EXPECT_EQ(service.ClosedIds, QList<uint>{first.Id});
    EXPECT_EQ(service.Notices.size(), 2);

    // A call without caller ID is told at its second ring.
    notices.RingCounted(1);
    notices.RingCounted(2);
    ASSERT_TRUE(NoticesReach(service, 3));
    EXPECT_EQ(service.Notices.size(), 3) << "one notice for the call, at its second ring";
    EXPECT_EQ(service.Notices[2].Body, "No caller ID");
    // A new call starts a fresh notice rather than replacing the closed one.
    EXPECT_EQ(service.Notices[2].ReplacesId, 0u);
}

TEST_F(Notices, ACallOverBeforeItsNoticeCameUpClosesIt)
{
    TStandInNotifications service;
    ASSERT_TRUE(service.Register());
    TDBusNotifications bus;
    TDesktopNotices notices(bus, [this] { return enabled; });
    notices.CallRinging({"777", "", ""});
    // RingingOver follows at once, before the notice's id can have come back, yet the close must
    // still name that id.
    notices.RingingOver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.ClosedIds.isEmpty(); }, 5000));
    ASSERT_EQ(service.Notices.size(), 1);
    EXPECT_EQ(service.ClosedIds, QList<uint>{service.Notices[0].Id});
}

TEST_F(Notices, TheCallersTextIsNeverReadAsMarkup)
{
    // Runs once with a service that advertises body-markup and once without, with a fresh service
    // and TDesktopNotices each round.
    for (const bool markup : {true, false}) {
        QStringList caps{"actions", "body"};
        if (markup) caps << "body-markup";
        TStandInNotifications service(caps);
        ASSERT_TRUE(service.Register());
        TDBusNotifications bus;
        TDesktopNotices notices(bus, [this] { return enabled; });
        notices.RecordingFinished({"<b>1</b>", "A & B <i>Co</i>", ""}, 9, "rec1");
        ASSERT_TRUE(NoticesReach(service, 1));
        // With markup advertised, &, < and > in the caller's text become entities so the service
        // shows them literally. Without it the text goes as it is.
        EXPECT_EQ(service.Notices[0].Body, markup ? "A &amp; B &lt;i&gt;Co&lt;/i&gt;\n&lt;b&gt;1&lt;/b&gt;\nLength: 00:09"
                                                  : "A & B <i>Co</i>\n<b>1</b>\nLength: 00:09");
        EXPECT_EQ(service.Notices[0].Summary, "Call recorded");
    }
}

TEST_F(Notices, PlayAndShowOnARecordingsNoticeAskForThatRecording)
{
    TStandInNotifications service;
    ASSERT_TRUE(service.Register());
    TDBusNotifications bus;
    TDesktopNotices notices(bus, [this] { return enabled; });
    QSignalSpy play(&notices, &TDesktopNotices::PlayRequested);
    QSignalSpy show(&notices, &TDesktopNotices::ShowRequested);
    notices.RecordingFinished({"111", "", ""}, 75, "first");
    notices.RecordingFinished({"222", "", ""}, 5, "second");
    ASSERT_TRUE(NoticesReach(service, 2));
    const QStringList actions = service.Notices[0].Actions;
    // The actions list alternates key and label, so its size is even and each label follows its
    // key.
    ASSERT_EQ(actions.size() % 2, 0);
    EXPECT_TRUE(actions.contains("play") && actions[actions.indexOf("play") + 1] == "Play");
    EXPECT_TRUE(actions.contains("show") && actions[actions.indexOf("show") + 1] == "Show");

    service.InvokeAction(service.Notices[0].Id, "play");
    ASSERT_TRUE(play.wait(5000));
    // The signal carries the recording id given to RecordingFinished for that notice, not the most
    // recent one.
    EXPECT_EQ(play.takeFirst().at(0).toString(), "first");
    service.InvokeAction(service.Notices[1].Id, "show");
    ASSERT_TRUE(show.wait(5000));
    EXPECT_EQ(show.takeFirst().at(0).toString(), "second");
    // Notices of other programs (ids it never got) are none of its business.
    service.InvokeAction(4242, "play");
    service.InvokeAction(service.Notices[1].Id, "play");
    ASSERT_TRUE(play.wait(5000));
    // Actions arrive in the order invoked, so a signal from 4242 would have come first. A single
    // signal holding second shows that id was ignored.
    EXPECT_EQ(play.size(), 1);
    EXPECT_EQ(play.takeFirst().at(0).toString(), "second");
}

TEST_F(Notices, WithTheSettingOffNothingIsSent)
{
    TStandInNotifications service;
    ASSERT_TRUE(service.Register());
    TDBusNotifications bus;
    enabled = false;
    TDesktopNotices notices(bus, [this] { return enabled; });
    notices.RingCounted(1);
    notices.CallRinging({"777", "", ""});
    notices.RingCounted(2);
    notices.RingingOver();
    // None of these reach the service, not even the close for a ringing notice that never showed.
    notices.RecordingFinished({"777", "", ""}, 9, "rec");
    // A notice sent now still arrives after anything sent before it.
    enabled = true;
    notices.RecordingFinished({"888", "", ""}, 9, "rec");
    ASSERT_TRUE(NoticesReach(service, 1));
    EXPECT_EQ(service.Notices.size(), 1);
    EXPECT_EQ(service.Notices[0].Body, "888\nLength: 00:09");
    // No close was sent either, since the ringing notice was never shown.
    EXPECT_TRUE(service.ClosedIds.isEmpty());
}

TEST_F(Notices, WithoutAServiceNothingIsShownAndNothingFailsUntilOneStarts)
{
    TDBusNotifications bus;
    TDesktopNotices notices(bus, [this] { return enabled; });
    notices.CallRinging({"777", "", ""});
    notices.RingingOver();
    notices.RecordingFinished({"777", "", ""}, 9, "rec");
    // The bus answers that nobody owns the name; nothing waits on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bus.Waiting(); }, 5000));

    TStandInNotifications service;
    ASSERT_TRUE(service.Register());
    notices.RecordingFinished({"999", "", ""}, 3, "later");
    ASSERT_TRUE(NoticesReach(service, 1));
    // The extra 100 ms gives any notice held from before the service started time to turn up.
    QTest::qWait(100);
    // What was asked for before the service came is not shown late.
    ASSERT_EQ(service.Notices.size(), 1);
    EXPECT_EQ(service.Notices[0].Body, "999\nLength: 00:03");
}

TEST_F(Notices, WithoutASessionBusNothingFails)
{
    const QString name = QStringLiteral("no bus here");
    // Connecting to a bus address whose socket does not exist gives a QDBusConnection that is not
    // connected.
    TDBusNotifications bus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
    bool shown = false;
    // The callback would receive the notice id; on this bus it must never run.
    bus.Notify(TNoticeRequest{0, "Incoming call", "777", {}}, [&shown](quint32) { shown = true; });
    TDesktopNotices notices(bus, [this] { return enabled; });
    notices.CallRinging({"777", "", ""});
    notices.RingingOver();
    notices.RecordingFinished({"777", "", ""}, 9, "rec");
    // One pass of the event loop lets any queued callback or reply run before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(bus.Waiting()) << "nothing is kept for a bus that is not there";
    // Drops the named connection that connectToBus registered, so the name does not outlive the
    // test.
    QDBusConnection::disconnectFromBus(name);
}

}  // namespace
}  // namespace qvr::test
