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

// Each test has the user's instance channel to itself: a runtime folder of
// its own.
class InstanceChannelTest : public testing::Test {
protected:
    InstanceChannelTest() : oldRuntime_(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }
    ~InstanceChannelTest() override
    {
        if (oldRuntime_.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    }

    QTemporaryDir runtime_;

private:
    QByteArray oldRuntime_;
};

// Runs a second start's claim on another thread while this one serves.
int ClaimFromAnotherStart()
{
    std::atomic<int> result{-1};
    std::thread other([&] {
        TInstanceChannel channel;
        result = channel.ClaimOrRestoreOther() ? 1 : 0;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result != -1; }, 15000));
    other.join();
    return result;
}

TEST_F(InstanceChannelTest, ASecondStartRestoresTheRunningWindowAndGivesWay)
{
    test::TScriptedPrompts prompts;
    const QString cwd = QDir::currentPath();
    QTemporaryDir home;
    TInstanceChannel first;
    ASSERT_TRUE(first.ClaimOrRestoreOther());
    {
        TfmQvr window(home.path(), QString());
        QObject::connect(&first, &TInstanceChannel::RestoreRequested, &window, &TfmQvr::ShowFromTray);
        window.showMinimized();
        ASSERT_TRUE(window.isMinimized());
        EXPECT_EQ(ClaimFromAnotherStart(), 0);
        EXPECT_FALSE(window.isMinimized());
        EXPECT_TRUE(window.isVisible());
    }
    QDir::setCurrent(cwd);
}

TEST_F(InstanceChannelTest, TheCloserHearsOfTheEndOnlyWhenTheChannelGoes)
{
    auto first = std::make_unique<TInstanceChannel>();
    ASSERT_TRUE(first->ClaimOrRestoreOther());
    int requests = 0;
    QObject::connect(first.get(), &TInstanceChannel::CloseRequested, [&] { ++requests; });
    QLocalSocket closer;
    closer.connectToServer(instance::ChannelPath());
    ASSERT_TRUE(closer.waitForConnected(2000));
    closer.write(instance::kClose);
    closer.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests == 1; }, 5000));
    // The program is ending: the connection stays, with nothing said on it.
    QTest::qWait(0);
    EXPECT_EQ(closer.state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(closer.bytesAvailable(), 0);
    first.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closer.state() == QLocalSocket::UnconnectedState; }, 5000));
}

TEST_F(InstanceChannelTest, ACloserThatGaveUpDuringTheQuestionIsNotAnswered)
{
    TInstanceChannel first;
    ASSERT_TRUE(first.ClaimOrRestoreOther());
    auto closer = std::make_unique<QLocalSocket>();
    int requests = 0;
    QObject::connect(&first, &TInstanceChannel::CloseRequested, [&] {
        ++requests;
        // The closer goes while the question waits: the event loop of the
        // question sees its socket close and deletes it.
        closer.reset();
        QTest::qWait(300);
    });
    closer->connectToServer(instance::ChannelPath());
    ASSERT_TRUE(closer->waitForConnected(2000));
    // Two requests at once: the second must not be read from a gone socket.
    closer->write(QByteArray(instance::kClose) + instance::kClose);
    closer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests > 0; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(requests, 1);
    // The channel still serves the next closer.
    QLocalSocket next;
    next.connectToServer(instance::ChannelPath());
    ASSERT_TRUE(next.waitForConnected(2000));
    next.write(instance::kRestore);
    next.flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.canReadLine(); }, 5000));
    EXPECT_EQ(next.readLine(), QByteArray(instance::kDone));
}

TEST_F(InstanceChannelTest, TheChannelIsPrivateToTheUser)
{
    // Without a runtime folder the channel lives in a folder of the user's
    // own under the temporary folder.
    qunsetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", runtime_.path().toLocal8Bit());
    {
        TInstanceChannel first;
        ASSERT_TRUE(first.ClaimOrRestoreOther());
        const QFileInfo socket(instance::ChannelPath());
        EXPECT_TRUE(socket.absolutePath().startsWith(runtime_.path())) << socket.absolutePath().toStdString();
        const QFileInfo folder(socket.absolutePath());
        EXPECT_EQ(folder.ownerId(), getuid());
        EXPECT_FALSE(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    }
    if (oldTmp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", oldTmp);
}

}  // namespace
