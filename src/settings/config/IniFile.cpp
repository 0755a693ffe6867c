#include "settings/config/IniFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace qvr {

namespace {

constexpr qsizetype kMaxStringLength = 2047;

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// A value must stay on its own line: a line break inside it would start a
// new key or section when the file is read back.
QString OneLine(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

// The bytes as UTF-8 text; false when they are not UTF-8, a sequence cut
// off at the very end included (a file of a single-byte system may end in
// a letter such as 0xE9 that only starts a sequence).
bool DecodeUtf8(const QByteArray& bytes, QString* text = nullptr)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError()) return false;
    if (text) *text = std::move(decoded);
    return true;
}

}  // namespace

std::vector<IniLine> ParseIniText(const QByteArray& text, TIniEncoding* encoding)
{
    std::vector<IniLine> lines;
    QString all;
    const bool latin1 = !DecodeUtf8(text, &all);
    if (latin1) all = QString::fromLatin1(text);
    if (encoding) *encoding = latin1 ? TIniEncoding::Latin1 : TIniEncoding::Utf8;
    // Lines are views into the text; only what a line keeps is copied.
    const QStringView whole(all);
    for (qsizetype begin = 0; begin <= whole.size();) {
        qsizetype end = whole.indexOf(u'\n', begin);
        if (end < 0) end = whole.size();
        QStringView row = whole.sliced(begin, end - begin);
        begin = end + 1;
        if (row.endsWith(u'\r')) row.chop(1);
        // An empty piece after the final line break is no line.
        if (begin > whole.size() && row.isEmpty()) break;
        IniLine line;
        const QStringView t = row.trimmed();
        const qsizetype close = t.indexOf(u']');
        const qsizetype eq = row.indexOf(u'=');
        if (t.startsWith(u'[') && close > 0) {
            line.kind = IniLine::Kind::Section;
            line.name = t.sliced(1, close - 1).trimmed().toString();
        } else if (eq > 0 && !t.startsWith(u';') && !row.first(eq).trimmed().isEmpty()) {
            line.kind = IniLine::Kind::Entry;
            line.name = row.first(eq).trimmed().toString();
            line.value = row.sliced(eq + 1).toString();
        } else {
            line.kind = IniLine::Kind::Other;
            line.raw = row.toString();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

QByteArray FormatIniText(const std::vector<IniLine>& lines, TIniEncoding encoding)
{
    QString out;
    for (const IniLine& line : lines) {
        switch (line.kind) {
        case IniLine::Kind::Section: out += QLatin1Char('[') + line.name + QLatin1Char(']'); break;
        case IniLine::Kind::Entry: out += line.name + QLatin1Char('=') + line.value; break;
        case IniLine::Kind::Other: out += line.raw; break;
        }
        out += QLatin1String("\r\n");
    }
    const bool latin1 = encoding == TIniEncoding::Latin1 &&
                        std::all_of(out.cbegin(), out.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (latin1) {
        // Latin-1 bytes that also form UTF-8 would be read back as other
        // characters (once a rewrite dropped the bytes that were not UTF-8,
        // "MÃ¼ller" would come back as "Müller"): UTF-8 then keeps them.
        const QByteArray bytes = out.toLatin1();
        if (!DecodeUtf8(bytes)) return bytes;
    }
    return out.toUtf8();
}

QString BinaryContentReason(const QByteArray& bytes)
{
    // Tab, line ends, vertical tab, form feed and the old end-of-file mark
    // may stand in a text; other control characters do not.
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\v' && b != '\f' && b != '\r' && b != 0x1A)
            return QStringLiteral("it holds binary data, not text");
    }
    return QString();
}

QString CleanIniString(const QString& raw)
{
    QString s = raw.trimmed();
    if (s.size() >= 2 && ((s.front() == QLatin1Char('"') && s.back() == QLatin1Char('"')) ||
                          (s.front() == QLatin1Char('\'') && s.back() == QLatin1Char('\'')))) {
        s = s.mid(1, s.size() - 2);
    }
    if (s.size() > kMaxStringLength) s.truncate(kMaxStringLength);
    return s;
}

bool ParseIniInteger(const QString& text, qint64& value)
{
    QString s = text;
    bool negative = false;
    if (s.startsWith(QLatin1Char('-'))) {
        negative = true;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1Char('+'))) {
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(QLatin1String("0x")) || s.startsWith(QLatin1String("0X"))) {
        base = 16;
        s.remove(0, 2);
    } else if (s.startsWith(QLatin1Char('$'))) {
        base = 16;
        s.remove(0, 1);
    }
    if (s.isEmpty() || s.size() > 10) return false;
    qint64 v = 0;
    for (QChar c : s) {
        const int d = base == 16 ? HexDigit(c) : (c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : -1);
        if (d < 0) return false;
        v = v * base + d;
    }
    if (base == 16) {
        // Hexadecimal texts are 32-bit patterns: $FFFFFFFF reads as -1.
        if (v > 0xFFFFFFFFLL) return false;
        v = static_cast<qint32>(static_cast<quint32>(v));
    } else if (v > (negative ? 2147483648LL : 2147483647LL)) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {}

void TIniFile::Reload() const
{
    const QFileInfo info(fileName_);
    const QDateTime stamp = info.exists() ? info.fileTime(QFile::FileModificationTime) : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    // Two writes within the file system's time stamp resolution leave the
    // same stamp: a file changed in the last moments is read again.
    const bool settled = !stamp.isValid() || stamp.msecsTo(QDateTime::currentDateTime()) > 2000;
    if (loaded_ && settled && stamp == stamp_ && size == size_) return;
    lines_.clear();
    encoding_ = TIniEncoding::Utf8;
    unreadable_.clear();
    if (info.exists() && !info.isFile()) {
        unreadable_ = QStringLiteral("it is not a file");
    } else if (info.exists()) {
        QFile f(fileName_);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        if (!f.isOpen() || f.error() != QFile::NoError) unreadable_ = f.errorString();
        else unreadable_ = BinaryContentReason(bytes);
        if (unreadable_.isEmpty()) lines_ = ParseIniText(bytes, &encoding_);
    }
    stamp_ = stamp;
    size_ = size;
    loaded_ = true;
}

QString TIniFile::Unreadable() const
{
    Reload();
    return unreadable_;
}

void TIniFile::Save()
{
    QSaveFile f(fileName_);
    const QByteArray data = FormatIniText(lines_, encoding_);
    const QString full = QFileInfo(fileName_).absoluteFilePath();
    if (!unreadable_.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        loaded_ = false;  // memory may now differ from the disk: read it again next time
        throw EIniFileError(QStringLiteral("Unable to write to %1").arg(full).toStdString());
    }
    const QFileInfo info(fileName_);
    stamp_ = info.fileTime(QFile::FileModificationTime);
    size_ = info.size();
}

const IniLine* TIniFile::FindEntry(const QString& section, const QString& key) const
{
    Reload();
    bool inSection = false;
    for (const IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Section) {
            inSection = SameName(line.name, section);
        } else if (inSection && line.kind == IniLine::Kind::Entry && SameName(line.name, key)) {
            return &line;
        }
    }
    return nullptr;
}

qsizetype TIniFile::SectionIndex(const QString& section) const
{
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines_.size()); ++i) {
        if (lines_[i].kind == IniLine::Kind::Section && SameName(lines_[i].name, section)) return i;
    }
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    const IniLine* e = FindEntry(section, key);
    return e ? CleanIniString(e->value) : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const IniLine* e = FindEntry(section, key);
    qint64 v = 0;
    if (!e || !ParseIniInteger(CleanIniString(e->value), v)) return def;
    return static_cast<int>(v);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    const IniLine* e = FindEntry(section, key);
    qint64 v = 0;
    if (!e || !ParseIniInteger(CleanIniString(e->value), v)) return def;
    return v != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Reload();
    const QString v = OneLine(value);
    // The first section of that name that holds the key; otherwise the first one.
    bool inSection = false;
    for (IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Section) {
            inSection = SameName(line.name, section);
        } else if (inSection && line.kind == IniLine::Kind::Entry && SameName(line.name, key)) {
            line.value = v;
            Save();
            return;
        }
    }
    IniLine entry;
    entry.kind = IniLine::Kind::Entry;
    entry.name = key;
    entry.value = v;
    const qsizetype at = SectionIndex(section);
    if (at < 0) {
        if (!lines_.empty() && !(lines_.back().kind == IniLine::Kind::Other && lines_.back().raw.trimmed().isEmpty())) {
            IniLine blank;
            lines_.push_back(blank);
        }
        IniLine head;
        head.kind = IniLine::Kind::Section;
        head.name = section;
        lines_.push_back(head);
        lines_.push_back(entry);
    } else {
        // After the section's last entry, so trailing blank lines stay between sections.
        qsizetype insert = at + 1;
        for (qsizetype i = at + 1; i < static_cast<qsizetype>(lines_.size()); ++i) {
            if (lines_[i].kind == IniLine::Kind::Section) break;
            if (lines_[i].kind == IniLine::Kind::Entry || !lines_[i].raw.trimmed().isEmpty()) insert = i + 1;
        }
        lines_.insert(lines_.begin() + insert, entry);
    }
    Save();
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::ReadBinaryStream(const QString& section, const QString& key, QByteArray& stream) const
{
    const IniLine* e = FindEntry(section, key);
    if (!e) return;
    const QString hex = CleanIniString(e->value);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]);
        const int lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) break;
        stream.append(static_cast<char>(hi * 16 + lo));
    }
}

void TIniFile::WriteBinaryStream(const QString& section, const QString& key, const QByteArray& stream,
                                 qsizetype position)
{
    const QByteArray part = stream.mid(position);
    WriteString(section, key, QString::fromLatin1(part.toHex().toUpper()));
}

bool TIniFile::SectionExists(const QString& section) const
{
    Reload();
    return SectionIndex(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindEntry(section, key) != nullptr;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    Reload();
    QStringList keys;
    bool inSection = false;
    for (const IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Section) inSection = SameName(line.name, section);
        else if (inSection && line.kind == IniLine::Kind::Entry) keys << line.name;
    }
    return keys;
}

void TIniFile::EraseSection(const QString& section)
{
    Reload();
    std::vector<IniLine> kept;
    bool inSection = false;
    bool erased = false;
    for (IniLine& line : lines_) {
        if (line.kind == IniLine::Kind::Section) inSection = SameName(line.name, section);
        if (inSection) {
            erased = true;
            continue;
        }
        kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
    if (erased) Save();
}

void TIniFile::UpdateFile()
{
    // Every write is already on disk; re-read so that later reads see any
    // change another program made in the meantime.
    loaded_ = false;
    Reload();
}

}  // namespace qvr
