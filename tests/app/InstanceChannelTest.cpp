#include "app/shell/MainWindow.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceIdentity.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qvr;

namespace {

// Runs a second start's claim on another thread while this one serves.
int ClaimFromAnotherStart(const QString& home)
{
    std::atomic<int> result{-1};
    std::thread other([&] {
        TInstanceChannel channel(home);
        result = channel.ClaimOrRestoreOther() ? 1 : 0;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result != -1; }, 15000));
    other.join();
    return result;
}

TEST(InstanceChannel, ASecondStartRestoresTheRunningWindowAndGivesWay)
{
    test::TScriptedPrompts prompts;
    const QString cwd = QDir::currentPath();
    QTemporaryDir home;
    TInstanceChannel first(home.path());
    ASSERT_TRUE(first.ClaimOrRestoreOther());
    {
        TfmQvr window(home.path(), QString());
        QObject::connect(&first, &TInstanceChannel::RestoreRequested, &window, &TfmQvr::ShowFromTray);
        window.showMinimized();
        ASSERT_TRUE(window.isMinimized());
        EXPECT_EQ(ClaimFromAnotherStart(home.path()), 0);
        EXPECT_FALSE(window.isMinimized());
        EXPECT_TRUE(window.isVisible());
    }
    QDir::setCurrent(cwd);
}

TEST(InstanceChannel, EachProgramFolderIsItsOwnInstance)
{
    QTemporaryDir a;
    QTemporaryDir b;
    TInstanceChannel first(a.path());
    ASSERT_TRUE(first.ClaimOrRestoreOther());
    EXPECT_EQ(ClaimFromAnotherStart(b.path()), 1);
}

TEST(InstanceChannel, TheCloserIsAnsweredOnlyAfterTheCloseWasHandled)
{
    QTemporaryDir home;
    TInstanceChannel first(home.path());
    ASSERT_TRUE(first.ClaimOrRestoreOther());
    bool handled = false;
    QObject::connect(&first, &TInstanceChannel::CloseRequested, [&] {
        QTest::qWait(200);  // a question to the user would wait here
        handled = true;
    });
    QLocalSocket closer;
    closer.connectToServer(instance::ChannelPath(home.path()));
    ASSERT_TRUE(closer.waitForConnected(2000));
    closer.write(instance::kClose);
    closer.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closer.canReadLine(); }, 5000));
    EXPECT_TRUE(handled);
    EXPECT_EQ(closer.readLine(), QByteArray(instance::kDone));
}

TEST(InstanceChannel, ACloserThatGivesUpWhileTheUserIsAskedIsNoHarm)
{
    QTemporaryDir home;
    TInstanceChannel first(home.path());
    ASSERT_TRUE(first.ClaimOrRestoreOther());
    auto closer = std::make_unique<QLocalSocket>();
    int asked = 0;
    QObject::connect(&first, &TInstanceChannel::CloseRequested, [&] {
        ++asked;
        closer.reset();      // the closer is killed while the question waits
        QTest::qWait(200);   // the question: the event loop runs
    });
    closer->connectToServer(instance::ChannelPath(home.path()));
    ASSERT_TRUE(closer->waitForConnected(2000));
    closer->write(instance::kClose);
    closer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 5000));
    QTest::qWait(100);
    // The channel still serves.
    QLocalSocket next;
    next.connectToServer(instance::ChannelPath(home.path()));
    ASSERT_TRUE(next.waitForConnected(2000));
    next.write(instance::kRestore);
    next.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.canReadLine(); }, 5000));
    EXPECT_EQ(next.readLine(), QByteArray(instance::kDone));
}

TEST(InstanceChannel, TheChannelIsPrivateToTheUser)
{
    QTemporaryDir home;
    TInstanceChannel first(home.path());
    ASSERT_TRUE(first.ClaimOrRestoreOther());
    const QFileInfo socket(instance::ChannelPath(home.path()));
    const QFileInfo folder(socket.absolutePath());
    EXPECT_EQ(folder.ownerId(), getuid());
    EXPECT_FALSE(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
}

}  // namespace
