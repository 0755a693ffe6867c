// A file rewritten on a disk that refuses the new copy keeps its old
// contents, and the refusal is reported.

#include "platform/WholeFile.h"
#include "support/FullDisk.h"

#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvr;

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(WholeFile, ARefusedRewriteKeepsTheOldFileAndIsReported)
{
    QStringList reported;
    SetWholeFileFailureReport([&](const QString& line) { reported << line; });
    // Smaller than Qt's write buffer (the copy fails only when flushed) and
    // larger than it (the write itself fails).
    for (const qsizetype size : {qsizetype(3000), qsizetype(200000)}) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const QString path = dir.filePath("qvr.ini");
        const QByteArray old(1500, 'o');
        ASSERT_TRUE(ReplaceWholeFile(path, old));
        reported.clear();
        QString error;
        {
            const test::TFullDisk full(1000);
            EXPECT_FALSE(ReplaceWholeFile(path, QByteArray(size, 'n'), &error));
        }
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(reported.size(), 1);
        EXPECT_TRUE(reported[0].contains(QFileInfo(path).absoluteFilePath())) << reported[0].toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"qvr.ini"}) << "no copy left behind";
        // With room again the new contents go in whole.
        ASSERT_TRUE(ReplaceWholeFile(path, QByteArray(size, 'n')));
        EXPECT_EQ(FileBytes(path), QByteArray(size, 'n'));
    }
    SetWholeFileFailureReport({});
}

TEST(WholeFile, AFileThatHoldsTheContentsAlreadyIsNotWritten)
{
    // A close that changed nothing writes nothing, even on a full disk.
    QTemporaryDir dir;
    const QString path = dir.filePath("Tree.ini");
    ASSERT_TRUE(ReplaceWholeFile(path, "same"));
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    {
        const test::TFullDisk full(0);
        EXPECT_TRUE(ReplaceWholeFile(path, "same"));
    }
    EXPECT_EQ(QFileInfo(path).lastModified(), old);
    ASSERT_TRUE(ReplaceWholeFile(path, "other"));
    EXPECT_NE(QFileInfo(path).lastModified(), old);
    EXPECT_EQ(FileBytes(path), "other");
}
