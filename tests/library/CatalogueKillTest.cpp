// A program killed (SIGKILL) right after it added rows leaves both table
// files readable, with every row it had reported as added.

#include "CatalogueFixture.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace qvr;
using namespace qvr::test;

namespace {

// Query runs one statement on its own named connection and returns the first column of every
// result row. The texts "cannot open" and "cannot read" come back as the only entry, so they show
// up in the comparison.
QStringList Query(const QString& path, const QString& sql)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "after-kill");
        db.setDatabaseName(path);
        if (!db.open()) return {"cannot open"};
        QSqlQuery q(db);
        if (!q.exec(sql)) return {"cannot read"};
        while (q.next()) out << q.value(0).toString();
    }
    // The connection is removed only after the block has destroyed the database handle and the
    // query.
    QSqlDatabase::removeDatabase("after-kill");
    return out;
}

class CatalogueKillTest : public CatalogueFixture {};

TEST_F(CatalogueKillTest, EveryRowReportedAsAddedSurvivesAKill)
{
    // Each round waits for 10, 17 or 24 reported rows before it kills the writer, so the kill
    // lands at a different point each time.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        // The writer program gets this home folder and reports on standard output, one line at a
        // time, each row it added and each folder it made.
        writer.start(QStringLiteral(QVR_CATALOGUE_WRITER), {home_.Path()});
        ASSERT_TRUE(writer.waitForStarted());
        QStringList rows;
        QStringList folders;
        // Each round stops at another moment of the writing.
        while (rows.size() < 10 + round * 7 && writer.waitForReadyRead(20000)) {
            while (writer.canReadLine()) {
                const QString line = QString::fromUtf8(writer.readLine()).trimmed();
                // The whole line, including its "row " prefix, is kept, because that text is what
                // the writer stored as the row's Comment.
                if (line.startsWith("row ")) rows << line;
                else if (line.startsWith("folder ")) folders << line.mid(7);
            }
        }
        writer.kill();  // SIGKILL
        ASSERT_TRUE(writer.waitForFinished());
        // Fewer than 10 rows means the writer stopped or went quiet before the kill.
        ASSERT_GE(rows.size(), 10);

        for (const char* file : {"Recordings.d", "Folders.d"}) {
            EXPECT_EQ(Query(home_.File(file), "PRAGMA integrity_check"), QStringList{"ok"}) << file;
        }
        // Every row reported before the kill must be in the file. Rows written after the last
        // report may or may not be there.
        const QStringList comments = Query(home_.File("Recordings.d"), "SELECT Comment FROM Recordings");
        for (const QString& row : rows) EXPECT_TRUE(comments.contains(row)) << row.toStdString();
        const QStringList names = Query(home_.File("Folders.d"), "SELECT FolderName FROM Folders");
        EXPECT_TRUE(names.contains("General"));
        for (const QString& name : folders) EXPECT_TRUE(names.contains(name)) << name.toStdString();

        // And the program opens them as they are.
        TCatalogue& c = Open();
        EXPECT_TRUE(report_.Messages.isEmpty()) << report_.Messages.join('\n').toStdString();
        EXPECT_FALSE(report_.FoldersCreated);
        EXPECT_EQ(c.Folders().RecordCount(), names.size());
        // The catalogue is closed before the next round, so the writer finds the files free.
        catalogue_.reset();
    }
}

}  // namespace
