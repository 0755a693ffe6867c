#pragma once
// Replacing a file only by a complete new copy. A rewrite that the disk
// refuses half-way (no space, a quota, a file size limit) must never leave a
// short file in place of a whole one: the new contents go to a temporary
// file beside it, are flushed and checked, and only then take its name.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>

namespace qvr {

// Contents written in pieces: Open, write to Device(), then Commit. Until
// Commit succeeds the file keeps its old contents; a writer dropped without
// Commit leaves it so.
class TWholeFileWriter {
public:
    explicit TWholeFileWriter(const QString& path) : file_(path) {}
    bool Open() { return file_.open(QIODevice::WriteOnly); }
    QIODevice& Device() { return file_; }
    // False when the copy did not reach the disk whole: the old file stays,
    // the reason is in `error` (when given) and reaches the failure report.
    bool Commit(QString* error = nullptr);
    // Gives up: the old file stays.
    void Cancel() { file_.cancelWriting(); }

private:
    QSaveFile file_;
};

// Replaces `path` by a file holding exactly `data`; a file that already
// holds them is left untouched. False as TWholeFileWriter::Commit.
bool ReplaceWholeFile(const QString& path, const QByteArray& data, QString* error = nullptr);

// Where failed replacements are told (the program's log); nothing when empty.
void SetWholeFileFailureReport(std::function<void(const QString& line)> report);

}  // namespace qvr
