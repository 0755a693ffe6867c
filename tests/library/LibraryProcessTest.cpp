// The program itself on a fresh folder: a first start makes both catalogue
// files with "General" alone, and a close leaves them self-contained.

#include "library/tree/TreeFile.h"
#include "platform/InstanceIdentity.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

// Opens the file read-only under its own connection name, so the program's catalogue connections
// are not touched, and gives the first column of each row as text. A file that will not open or a
// query that fails gives the one-item list "cannot open" or "cannot read", which then shows in the
// failed comparison.
QStringList Query(const QString& path, const QString& sql)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "first-start");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open()) return {"cannot open"};
        QSqlQuery q(db);
        if (!q.exec(sql)) return {"cannot read"};
        while (q.next()) out << q.value(0).toString();
    }
    // The inner block has already destroyed the database handle and the query by this point, so
    // the connection is no longer in use when it is removed.
    QSqlDatabase::removeDatabase("first-start");
    return out;
}

TEST(LibraryProcess, AFirstStartMakesBothTablesAndATreeOfGeneralAlone)
{
    QTemporaryDir home;
    QTemporaryDir runtime;  // the instance channel of this test alone
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program make its windows with no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QVR_HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess qvr;
    qvr.setProcessEnvironment(env);
    qvr.start(QStringLiteral(QVR_BIN_DIR "/qvr"), {});
    ASSERT_TRUE(qvr.waitForStarted());
    const QString channel = instance::ChannelPathIn(runtime.path());
    // The program counts as up once its instance channel accepts a connection. Each attempt waits
    // 100 ms, and the attempts go on for at most 20 s.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket s;
            s.connectToServer(channel);
            return s.waitForConnected(100);
        },
        20000));
    // The channel listens before the windows are made: wait for the files.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(home.filePath("Recordings.d")) && QFile::exists(home.filePath("Folders.d")); },
        20000));

    QProcess closer;
    closer.setProcessEnvironment(env);
    // The closer gets the same environment, so it finds the same channel and the same home folder.
    closer.start(QStringLiteral(QVR_BIN_DIR "/qvrClose"), {});
    ASSERT_TRUE(closer.waitForFinished(30000));
    ASSERT_TRUE(qvr.waitForFinished(20000));
    EXPECT_EQ(qvr.exitCode(), 0);

    EXPECT_EQ(Query(home.filePath("Folders.d"), "SELECT FolderName FROM Folders"), QStringList{"General"});
    EXPECT_EQ(Query(home.filePath("Recordings.d"), "SELECT count(*) FROM Recordings"), QStringList{"0"});
    // The columns are compared in order, so a reordered table fails as well as a missing column.
    EXPECT_EQ(Query(home.filePath("Recordings.d"), "SELECT name FROM pragma_table_info('Recordings')"),
              (QStringList{"id", "Channel", "FolderId", "DateS", "TimeS", "Duration", "Comment", "FileStamp"}));
    const QStringList general = Query(home.filePath("Folders.d"), "SELECT FolderId FROM Folders");
    const TTreeFileContents tree = LoadTreeFile(home.filePath("Tree.ini"));
    ASSERT_EQ(tree.Nodes.size(), 1u);
    EXPECT_EQ(tree.Nodes[0].Name, "General");
    // The tree's one node must carry the FolderId of the one Folders row.
    EXPECT_EQ(QStringList{tree.Nodes[0].FolderId}, general);
    // SQLite leaves a -wal file next to a database while its write-ahead log is open. Its absence
    // shows that each file was closed with the log folded in.
    for (const char* side : {"Recordings.d-wal", "Folders.d-wal"})
        EXPECT_FALSE(QFile::exists(home.filePath(side))) << "closed tables are single files: " << side;
}

}  // namespace
