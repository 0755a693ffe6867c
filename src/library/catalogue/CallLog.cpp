/*
 * Exports the catalogue as a call log. CallLogRows reads each recording row, settles its date and
 * time, splits its comment into number and name, looks up its folder name and .wav file, and sorts
 * oldest first. CallLogCsv turns the rows into CSV text with a phone-book column, and WriteCallLog
 * sends that text to a file or to standard output.
 */
#include "library/catalogue/CallLog.h"

#include "library/catalogue/CallerText.h"
#include "library/catalogue/Catalogue.h"
#include "library/catalogue/RecordingNames.h"
#include "library/catalogue/UserFormats.h"
#include "platform/WholeFile.h"
#include "profile/ProgramState.h"
#include "settings/StorageFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace qvr {

namespace {

// A field as RFC 4180 has it: quoted when it holds a comma, a quote or a
// line break, its quotes doubled.
void AppendCsvField(QString& line, const QString& field)
{
    static const QString special = QStringLiteral(",\"\r\n");
    // A field with no comma, quote, CR or LF is appended unchanged. Otherwise a,b becomes "a,b"
    // and say "hi" becomes "say ""hi""".
    if (std::none_of(field.begin(), field.end(), [](QChar c) { return special.contains(c); })) {
        line += field;
        return;
    }
    line += QLatin1Char('"');
    for (QChar c : field) {
        if (c == QLatin1Char('"')) line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

// The recordings in the storage folders, each folder read once: a call
// log of many thousand calls would otherwise ask the disk for each file.
struct TStorageFiles {
    QStringList Dirs;                  // absolute, ending in "/"
    std::vector<QSet<QString>> Names;  // the ".wav" files of each folder

    explicit TStorageFiles(const QStringList& dirs)
    {
        for (const QString& dir : dirs) {
            // Dirs and Names stay index-aligned: entry i of each belongs to the i-th folder given.
            Dirs << QDir::cleanPath(QDir(AppDir).absoluteFilePath(dir)) + QLatin1Char('/');
            // Hidden files are listed too; a folder that cannot be listed gives an empty set
            // rather than an error.
            const QStringList files = QDir(dir).entryList({QStringLiteral("*.wav")}, QDir::Files | QDir::Hidden);
            Names.emplace_back(files.begin(), files.end());
        }
    }

    // The recording's file in whichever storage folder holds it (the current
    // one when none does), under its name or, for an older row, its "Id".
    QString CallFile(const QString& name, const QString& id) const
    {
        // No name means the row's date could not be read, so the row's File column stays empty.
        if (name.isEmpty()) return QString();
        QStringList names{name + QStringLiteral(".wav")};
        // The Id is tried only when it cannot leave the folder: it must hold no slash and must not
        // be "..".
        if (!id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".."))
            names << id + QStringLiteral(".wav");
        for (const QString& n : names) {
            // The name is looked for in every folder before the Id is, and folders are searched in
            // the given order, so the first folder wins a duplicate.
            for (std::size_t i = 0; i < Names.size(); ++i) {
                if (Names[i].contains(n)) return Dirs[static_cast<qsizetype>(i)] + n;
            }
        }
        // When no folder holds either file, the path names the name-based file in the first
        // folder, or under AppDir when there are no folders.
        return Dirs.isEmpty() ? QDir(AppDir).absoluteFilePath(names.first()) : Dirs.first() + names.first();
    }
};

}  // namespace

std::vector<TCallLogRow> CallLogRows(TCatalogue& catalogue)
{
    TCatalogueTable& folders = catalogue.Folders();
    QHash<QString, QString> folderNames;
    const int folderIdField = folders.FieldIndex(TCatalogue::kFolderId);
    const int folderNameField = folders.FieldIndex(QStringLiteral("FolderName"));
    for (const auto& [rowId, values] : folders.AllRows())
        folderNames.insert(values[folderIdField].toString(), values[folderNameField].toString());

    TCatalogueTable& r = catalogue.Recordings();
    const int idField = r.FieldIndex(QStringLiteral("Id"));
    const int dateField = r.FieldIndex(QStringLiteral("DateS"));
    const int timeField = r.FieldIndex(QStringLiteral("TimeS"));
    const int durationField = r.FieldIndex(QStringLiteral("Duration"));
    const int commentField = r.FieldIndex(QStringLiteral("Comment"));
    const int folderField = r.FieldIndex(TCatalogue::kFolderId);
    const int channelField = r.FieldIndex(QStringLiteral("Channel"));
    const int stampField = r.FieldIndex(QStringLiteral("FileStamp"));
    const TStorageFiles storage(StorageDirs());

    struct TSorted {
        QDateTime Start;
        TCallLogRow Row;
    };
    std::vector<TSorted> calls;
    const auto rows = r.AllRows();
    calls.reserve(rows.size());
    for (const auto& [rowId, values] : rows) {
        TSorted call;
        TCallLogRow& row = call.Row;
        // Wall-clock times, compared as they are: no daylight-saving gap
        // makes one unreadable.
        const QString stamp = stampField >= 0 ? values[stampField].toString() : QString();
        // Characters 0-9 of FileStamp give the date and those from 11 on give the time; the
        // character between them is skipped. A missing field or an unreadable part leaves Start
        // invalid.
        call.Start = QDateTime(QDate::fromString(stamp.left(10), Qt::ISODate),
                               QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss")), Qt::UTC);
        if (!call.Start.isValid()) {
            try {
                // ParseShortDate or ParseTime may throw; the catch then leaves Start invalid.
                call.Start = QDateTime(ParseShortDate(values[dateField].toString()),
                                       ParseTime(values[timeField].toString()), Qt::UTC);
            } catch (const std::exception&) {
                // Texts no format reads: given as the row has them.
                call.Start = QDateTime();
            }
        }
        QString name;
        if (call.Start.isValid()) {
            row.Date = call.Start.date().toString(Qt::ISODate);
            row.Time = call.Start.time().toString(QStringLiteral("HH:mm:ss"));
            // The file name comes from the channel, date and time, so it is known only for a
            // readable start.
            name = RecordingFileNameFor(values[channelField].toInt(), call.Start.date(), call.Start.time());
        } else {
            row.Date = values[dateField].toString();
            row.Time = values[timeField].toString();
        }
        row.Duration = values[durationField].toString().trimmed();
        const TCallerParts caller = SplitCallerText(values[commentField].toString());
        row.Number = caller.Number;
        row.CallerIdName = caller.Name;
        row.Folder = folderNames.value(values[folderField].toString());
        row.FilePath = storage.CallFile(name, values[idField].toString());
        calls.push_back(std::move(call));
    }
    // Oldest call first; rows whose date can not be read keep their order, last.
    std::stable_sort(calls.begin(), calls.end(), [](const TSorted& a, const TSorted& b) {
        // Orders by validity first, then by time. Any two invalid rows compare equal, which
        // stable_sort needs to keep their catalogue order.
        if (a.Start.isValid() != b.Start.isValid()) return a.Start.isValid();
        return a.Start.isValid() && a.Start < b.Start;
    });
    std::vector<TCallLogRow> out;
    out.reserve(calls.size());
    for (TSorted& c : calls) out.push_back(std::move(c.Row));
    return out;
}

QByteArray CallLogCsv(const std::vector<TCallLogRow>& rows, const TBookLookup& bookName)
{
    QString text = QStringLiteral("Date,Time,Duration,Number,Caller ID name,Phone book name,Folder,File\r\n");
    // Reserves about 120 characters per row beyond the header, so a long log rarely has to regrow
    // the string.
    text.reserve(static_cast<qsizetype>(rows.size()) * 120 + text.size());
    for (const TCallLogRow& row : rows) {
        // The book lookup runs only when one is given and the row has a number.
        const QString book = bookName && !row.Number.isEmpty() ? bookName(row.Number) : QString();
        const QString* fields[] = {&row.Date,         &row.Time, &row.Duration, &row.Number,
                                   &row.CallerIdName, &book,     &row.Folder,   &row.FilePath};
        bool first = true;
        for (const QString* field : fields) {
            if (!first) text += QLatin1Char(',');
            first = false;
            AppendCsvField(text, *field);
        }
        text += QStringLiteral("\r\n");
    }
    // The whole text is encoded to UTF-8 once, at the end.
    return text.toUtf8();
}

QString WriteCallLog(const QString& target, const QByteArray& csv)
{
    if (target == QLatin1String("-")) {
        const std::size_t written = std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout);
        // A short write and a failed flush both count as failure.
        if (std::fflush(stdout) != 0 || written != static_cast<std::size_t>(csv.size()))
            return QStringLiteral("standard output refused the call log");
        return QString();
    }
    QString error;
    // An empty error from a failed ReplaceWholeFile still yields a reason, so the caller never
    // reads the failure as success.
    if (!ReplaceWholeFile(target, csv, &error)) return error.isEmpty() ? QStringLiteral("it can not be written") : error;
    return QString();
}

}  // namespace qvr
