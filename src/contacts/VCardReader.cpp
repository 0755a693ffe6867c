/*
 * Turns vCard bytes into contact cards in two passes. LogicalLines unfolds folded and
 * quoted-printable soft-broken physical lines into one record each, with an upper-case property
 * name and parameters. ReadVCards then walks those records as a BEGIN/END state machine. Inside a
 * card, FN, N and TEL values go through Decode (quoted-printable, then UTF-8 or Latin-1) and
 * Unescape before they are kept, and HasParam answers every parameter question for both passes. A
 * card's name is FN, else the one built from N, else its first number.
 */
#include "contacts/VCardReader.h"

#include <QStringDecoder>

namespace qvr {

namespace {

struct TVCardLine {
    QByteArray Name;          // upper case, group removed
    QList<QByteArray> Params;  // as written, upper case
    QByteArray Value;
    int Number = 0;  // of its first physical line
};

// Value of one hexadecimal digit in either case, or -1 when `c` is not one, which QuotedPrintable
// takes as "not an escape".
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QByteArray QuotedPrintable(const QByteArray& value)
{
    QByteArray out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Only "=" followed by two hex digits is decoded, so "=41" gives 'A', while "=4G", or an
        // "=" with fewer than two characters after it, is copied as written.
        if (c == '=' && i + 2 < value.size()) {
            const int hi = HexDigit(value[i + 1]);
            const int lo = HexDigit(value[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Looked at for every physical line (a quoted-printable soft break), so it
// compares in place rather than building the strings it looks for.
bool HasParam(const TVCardLine& line, const char* name, const char* value)
{
    const QByteArrayView bare(value);
    const QByteArrayView key(name);
    // A value matches bare or in double quotes, so CHARSET="ISO-8859-1" counts like
    // CHARSET=ISO-8859-1.
    const auto isValue = [&bare](QByteArrayView v) {
        return v == bare || (v.size() == bare.size() + 2 && v.startsWith('"') && v.endsWith('"') &&
                             v.sliced(1, bare.size()) == bare);
    };
    for (const QByteArray& p : line.Params) {
        // A bare parameter equal to the value matches whatever name is asked for, as vCard 2.1
        // writes QUOTED-PRINTABLE without ENCODING=.
        if (p == bare) return true;
        if (p.size() <= key.size() || !p.startsWith(key) || p[key.size()] != '=') continue;
        // vCard 3.0 and 4.0 list several values after one name.
        const QByteArrayView values = QByteArrayView(p).sliced(key.size() + 1);
        qsizetype begin = 0;
        // Runs one past the end so the last comma-separated value is tested too; "TYPE=HOME,VOICE"
        // tests "HOME" and then "VOICE".
        for (qsizetype i = 0; i <= values.size(); ++i) {
            if (i < values.size() && values[i] != ',') continue;
            if (isValue(values.sliced(begin, i - begin))) return true;
            begin = i + 1;
        }
    }
    return false;
}

QString Decode(const TVCardLine& line)
{
    QByteArray bytes = line.Value;
    // Quoted-printable is undone on the bytes before any charset is applied, since the escapes
    // stand for encoded bytes.
    if (HasParam(line, "ENCODING", "QUOTED-PRINTABLE")) bytes = QuotedPrintable(bytes);
    // WINDOWS-1252 is read with the Latin-1 decoder as well.
    const bool latin1 = HasParam(line, "CHARSET", "ISO-8859-1") || HasParam(line, "CHARSET", "WINDOWS-1252");
    if (!latin1) {
        // Stateless, so nothing carries over from one value to the next; on any invalid sequence
        // the whole value falls back to Latin-1 below.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        if (!utf8.hasError()) return text;
    }
    return QString::fromLatin1(bytes);
}

// Backslash escapes of text values; `split` cuts at unescaped ';' (N).
QStringList Unescape(const QString& value, bool split)
{
    QStringList parts{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash with nothing after it is kept as a plain character by the else branch.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar next = value[++i];
            // "\n" or "\N" becomes a blank, since a name or number is kept on one line; any other
            // escaped character stands for itself, so "\;" does not split.
            parts.back() += (next == QLatin1Char('n') || next == QLatin1Char('N')) ? QLatin1Char(' ') : next;
        } else if (split && c == QLatin1Char(';')) {
            parts << QString();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

QString NameFromN(const QString& value)
{
    // Family; Given; Additional; Prefix; Suffix -> "Prefix Given Additional Family Suffix".
    const QStringList p = Unescape(value, true);
    const auto part = [&p](int i) { return i < p.size() ? p[i].trimmed() : QString(); };
    QStringList words;
    // "Doe;John;Q;Dr.;Jr." gives "Dr. John Q Doe Jr."; empty or missing parts are skipped, so
    // "Doe;John" gives "John Doe".
    for (const QString& w : {part(3), part(1), part(2), part(0), part(4)})
        if (!w.isEmpty()) words << w;
    return words.join(QLatin1Char(' '));
}

QString NumberFromTel(const QString& value)
{
    // vCard 4.0 may give a tel: URI, with parameters after ';'.
    QString n = value.trimmed();
    // "tel:+1-555-0100;ext=2" becomes "+1-555-0100"; a plain value keeps any ';' it has.
    if (n.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        n = n.mid(4);
        const qsizetype semi = n.indexOf(QLatin1Char(';'));
        if (semi >= 0) n.truncate(semi);
    }
    return Unescape(n, false).join(QString()).simplified();
}

// The physical lines unfolded into logical ones. Lines are read in place;
// only what a logical line keeps is copied.
QList<TVCardLine> LogicalLines(const QByteArray& data)
{
    QList<TVCardLine> lines;
    bool qpSoftBreak = false;
    // As many lines as "\n"s and one more: the last may be empty.
    qsizetype begin = 0;
    // `number` counts physical lines from 1, so error texts name the line where a card began.
    for (int number = 1; begin <= data.size(); ++number) {
        const qsizetype newline = data.indexOf('\n', begin);
        const qsizetype end = newline < 0 ? data.size() : newline;
        QByteArrayView raw = QByteArrayView(data).sliced(begin, end - begin);
        begin = end + 1;
        if (raw.endsWith('\r')) raw.chop(1);
        // A first line is never a continuation, even if it starts with a blank, because there is
        // nothing to append it to.
        if (!lines.isEmpty() && (qpSoftBreak || raw.startsWith(' ') || raw.startsWith('\t'))) {
            // A folded line goes on without its first blank; a quoted-printable
            // soft break ("=" at the end) goes on without the "=".
            TVCardLine& last = lines.back();
            if (qpSoftBreak) {
                // Drops the "=" that marked the soft break; the next line is joined as is, and a
                // leading blank it has is kept.
                last.Value.chop(1);
                last.Value += raw;
            } else {
                last.Value += raw.sliced(1);
            }
        } else if (raw.trimmed().isEmpty()) {
            qpSoftBreak = false;
            continue;
        } else {
            TVCardLine line;
            line.Number = number;
            const qsizetype colon = raw.indexOf(':');
            // A line without a colon is all head and gets an empty value.
            const QByteArrayView head = colon < 0 ? raw : raw.first(colon);
            if (colon >= 0) line.Value = raw.sliced(colon + 1).toByteArray();
            qsizetype field = 0;
            for (qsizetype i = 0; i <= head.size(); ++i) {
                if (i < head.size() && head[i] != ';') continue;
                const QByteArray text = head.sliced(field, i - field).trimmed().toByteArray().toUpper();
                // The group before the last "." is dropped, so "ITEM1.TEL" becomes "TEL".
                if (field == 0) line.Name = text.mid(text.lastIndexOf('.') + 1);
                else line.Params << text;
                field = i + 1;
            }
            lines << line;
        }
        const TVCardLine& last = lines.back();
        // Taken again after every physical line on the joined value, so a soft break can go on
        // over several lines.
        qpSoftBreak = HasParam(last, "ENCODING", "QUOTED-PRINTABLE") && last.Value.endsWith('=');
    }
    return lines;
}

}  // namespace

QList<TContactCard> ReadVCards(const QByteArray& data)
{
    QList<TContactCard> cards;
    bool inCard = false;
    bool anyCard = false;
    int begunAt = 0;
    QString fn;
    QString n;
    QStringList numbers;
    for (const TVCardLine& line : LogicalLines(data)) {
        // BEGIN and END values are matched after trimming and without regard to case; lines
        // outside a card are ignored.
        if (line.Name == "BEGIN" && line.Value.trimmed().toUpper() == "VCARD") {
            if (inCard)
                throw EContactFileError(QStringLiteral("the card begun on line %1 is not closed").arg(begunAt));
            inCard = anyCard = true;
            begunAt = line.Number;
            fn.clear();
            n.clear();
            numbers.clear();
        } else if (line.Name == "END" && line.Value.trimmed().toUpper() == "VCARD") {
            if (!inCard) throw EContactFileError(QStringLiteral("line %1 ends a card that was not begun").arg(line.Number));
            inCard = false;
            // A card without a number is closed but yields nothing.
            if (numbers.isEmpty()) continue;
            QString name = fn.isEmpty() ? n : fn;
            if (name.isEmpty()) name = numbers.front();
            cards << TContactCard{name, numbers};
        } else if (inCard) {
            if (line.Name == "FN") fn = Unescape(Decode(line), false).join(QString()).simplified();
            else if (line.Name == "N") n = NameFromN(Decode(line)).simplified();
            else if (line.Name == "TEL") {
                const QString number = NumberFromTel(Decode(line));
                // A number repeated in the same card, written exactly the same, is kept once.
                if (!number.isEmpty() && !numbers.contains(number)) numbers << number;
            }
        }
    }
    if (inCard) throw EContactFileError(QStringLiteral("the card begun on line %1 is not closed").arg(begunAt));
    if (!anyCard) throw EContactFileError(QStringLiteral("no vCard in it (no line \"BEGIN:VCARD\")"));
    return cards;
}

}  // namespace qvr
