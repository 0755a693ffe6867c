#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

namespace qvr {

namespace {

std::function<void(const QString&)>& FailureReport()
{
    static std::function<void(const QString&)> report;
    return report;
}

bool HoldsAlready(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.size() != data.size() || !f.open(QIODevice::ReadOnly)) return false;
    return f.readAll() == data;
}

}  // namespace

void SetWholeFileFailureReport(std::function<void(const QString&)> report)
{
    FailureReport() = std::move(report);
}

bool TWholeFileWriter::Commit(QString* error)
{
    // commit() alone reports success after buffered bytes were refused (Qt
    // 6.4 on a full disk) and renames the short copy over the file: the
    // flush is what tells.
    bool written = file_.isOpen() && file_.flush() && file_.error() == QFileDevice::NoError;
    QString reason = file_.isOpen() ? file_.errorString() : QStringLiteral("the file could not be opened");
    if (written) {
        written = file_.commit();
        reason = file_.errorString();
    } else {
        file_.cancelWriting();
    }
    if (written) return true;
    if (error) *error = reason;
    if (FailureReport())
        FailureReport()(QStringLiteral("Unable to write %1 (%2): the file was kept as it was")
                            .arg(QFileInfo(file_.fileName()).absoluteFilePath(), reason));
    return false;
}

bool ReplaceWholeFile(const QString& path, const QByteArray& data, QString* error)
{
    if (HoldsAlready(path, data)) return true;
    TWholeFileWriter file(path);
    // A large write that the disk cut short leaves no error on the file (Qt
    // 6.4): the count written is what tells, and the old file then stays.
    if (file.Open() && file.Device().write(data) != data.size()) {
        const QString reason = file.Device().errorString();
        file.Cancel();
        if (error) *error = reason;
        if (FailureReport())
            FailureReport()(QStringLiteral("Unable to write %1 (%2): the file was kept as it was")
                                .arg(QFileInfo(path).absoluteFilePath(), reason));
        return false;
    }
    return file.Commit(error);
}

}  // namespace qvr
