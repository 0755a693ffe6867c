#pragma once
// The call log: every catalogued call as one line of CSV (UTF-8, quoted as
// RFC 4180 has it, a header line first), for spreadsheets and other
// programs. The catalogue's own files are only read.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace qvr {

class TCatalogue;

struct TCallLogRow {
    QString Date;      // yyyy-MM-dd; the row's own text where it can not be read as a date
    QString Time;      // HH:mm:ss, likewise
    QString Duration;  // as the list shows it: "01:15"
    QString Number;
    QString CallerIdName;
    QString Folder;    // the folder's name
    QString FilePath;  // the recording's file, absolute
};

// The phone book's name for a number; empty when it has none.
using TBookLookup = std::function<QString(const QString& number)>;

// Every recording of the catalogue, whatever folder is shown, oldest call
// first.
std::vector<TCallLogRow> CallLogRows(TCatalogue& catalogue);

// The header line ("Date,Time,Duration,Number,Caller ID name,Phone book
// name,Folder,File") and one line per row, each ended by CR LF.
QByteArray CallLogCsv(const std::vector<TCallLogRow>& rows, const TBookLookup& bookName);

// Writes `csv` to `target`, whole or not at all (a temporary file beside it
// takes its name once complete), or to standard output when `target` is
// "-". Empty on success, else why it could not.
QString WriteCallLog(const QString& target, const QByteArray& csv);

}  // namespace qvr
