#pragma once
// The configuration file qvr.ini: classic sections and keys, matched without
// regard to case, written through to disk on every change.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace qvr {

// Raised when the file system refuses a write; the text names the full path.
class EIniFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed line of the file. Comments, blank lines and anything else that
// is neither a section header nor a key line are kept verbatim.
struct IniLine {
    enum class Kind { Section, Entry, Other };
    Kind kind = Kind::Other;
    QString name;   // section name or key, as spelled in the file
    QString value;  // raw value text of an entry
    QString raw;    // the line as read, for Kind::Other
};

// How the file's bytes became text, so that a rewrite gives them back.
enum class TIniEncoding { Utf8, Latin1 };

// Parsing and formatting kept as plain functions so they can be tested and
// fuzzed without a file. Bytes that are not UTF-8 (a file of an older,
// single-byte system) are read as Latin-1, which keeps every byte; written
// back in Latin-1 they come out as they went in, as long as every character
// fits (otherwise the file becomes UTF-8, still keeping every character).
std::vector<IniLine> ParseIniText(const QByteArray& text, TIniEncoding* encoding = nullptr);
QByteArray FormatIniText(const std::vector<IniLine>& lines, TIniEncoding encoding = TIniEncoding::Utf8);
// Why `bytes` cannot be a configuration file (control characters that no
// text holds), or an empty text when they can.
QString BinaryContentReason(const QByteArray& bytes);
QString CleanIniString(const QString& raw);  // trim, unquote, cut to 2047
bool ParseIniInteger(const QString& text, qint64& value);

class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return fileName_; }

    // Why the file on disk cannot be read as a configuration (it is not a
    // file, the system refuses it, it holds binary data); empty when it can
    // or does not exist. Meanwhile reads give their defaults and writes are
    // refused: a file that could not be read is never written over.
    QString Unreadable() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    // A key that holds the same number (or truth value) already is left as
    // it was written.
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    // Appends the decoded bytes of the hexadecimal value to `stream`.
    void ReadBinaryStream(const QString& section, const QString& key, QByteArray& stream) const;
    // Writes `stream` from `position` to its end.
    void WriteBinaryStream(const QString& section, const QString& key, const QByteArray& stream,
                           qsizetype position = 0);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void EraseSection(const QString& section);
    QStringList ReadSection(const QString& section) const;  // the keys, in file order
    void UpdateFile();

private:
    void Reload() const;  // re-reads the file when it changed on disk
    void Save();          // temporary file beside it, then rename
    const IniLine* FindEntry(const QString& section, const QString& key) const;
    qsizetype SectionIndex(const QString& section) const;

    QString fileName_;
    mutable std::vector<IniLine> lines_;
    mutable TIniEncoding encoding_ = TIniEncoding::Utf8;
    mutable QString unreadable_;
    mutable QDateTime stamp_;
    mutable qint64 size_ = -1;
    mutable bool loaded_ = false;
};

}  // namespace qvr
