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

// Parsing and formatting kept as plain functions so they can be tested and
// fuzzed without a file.
std::vector<IniLine> ParseIniText(const QByteArray& text);
QByteArray FormatIniText(const std::vector<IniLine>& lines);
QString CleanIniString(const QString& raw);  // trim, unquote, cut to 2047
bool ParseIniInteger(const QString& text, qint64& value);

class TIniFile {
public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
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
    mutable QDateTime stamp_;
    mutable qint64 size_ = -1;
    mutable bool loaded_ = false;
};

}  // namespace qvr
