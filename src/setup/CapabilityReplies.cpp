/*
 * Turns one line of a modem's "at+vsm=?" reply into a TCompressionRec and reads gain-range
 * replies, with helpers that trim only characters 0 to 32 and upper-case only a to z. ParseVsmLine
 * resets Current, strips "+VSM:", picks the separator and counts the items outside parentheses. It
 * then takes the items one at a time with NextItem, choosing the rate with ChooseSampleRate and
 * the name with NormalisedName. Separator is set by ParseVsmLine and read by NextItem and
 * BuildVsmCommand, so a command is always built from the line parsed last.
 */
#include "setup/CapabilityReplies.h"

#include <QStringList>

#include <initializer_list>
#include <span>

namespace qvr {

namespace {

// A plain substring test for each word in turn: true on the first one found, false for an empty
// list.
bool ContainsAny(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (text.contains(QLatin1String(w))) return true;
    }
    return false;
}

// The modem's names for the codings the program can record, first rule
// that applies. "IMA ADPCM" is the name the Conexant, Rockwell and USR
// modems give their 4-bit ADPCM coding. A "LINEAR" coding is signed or
// unsigned as its name says; one that says neither is listed as unsigned
// and the engine finds its order from the first call.
QString NormalisedName(const QString& upperCmid)
{
    // Tested ahead of the "SIGNED PCM" rule below, which would also match this text because it is
    // a substring of it.
    if (upperCmid.contains(QLatin1String("UNSIGNED PCM"))) return QStringLiteral("UNSIGNED PCM");
    if (upperCmid.contains(QLatin1String("LINEAR"))) {
        const bool statesSigned = upperCmid.contains(QLatin1String("SIGNED")) && !upperCmid.contains(QLatin1String("UNSIGNED"));
        return statesSigned ? QStringLiteral("SIGNED PCM") : QStringLiteral("UNSIGNED PCM");
    }
    if (upperCmid.contains(QLatin1String("SIGNED PCM"))) return QStringLiteral("SIGNED PCM");
    if (ContainsAny(upperCmid, {"ULAW", "M-LAW", "U-LAW", "G.711U"})) return QStringLiteral("ULAW");
    if (ContainsAny(upperCmid, {"ALAW", "A-LAW", "G.711A"})) return QStringLiteral("ALAW");
    if (upperCmid.contains(QLatin1String("IMA ADPCM"))) return QStringLiteral("IMA ADPCM");
    // An empty result means no known coding, and ParseVsmLine rejects the line on it.
    return QString();
}

// The first value of a silence item: "0-255" -> "0", "0,1" -> "0".
QString FirstValue(const QString& item)
{
    // A comma is looked for before a dash, so "0-3,5" gives "0-3".
    const qsizetype comma = item.indexOf(QLatin1Char(','));
    if (comma >= 0) return item.left(comma);
    const qsizetype dash = item.indexOf(QLatin1Char('-'));
    return dash >= 0 ? item.left(dash) : item;
}

// A decimal integer with leading blanks allowed; nothing else around it.
bool ReadInteger(const QString& text, int& value)
{
    // Blanks are any character of code 32 or less, and only leading ones are skipped, so " 12"
    // reads as 12 but "12 " fails.
    qsizetype at = 0;
    while (at < text.size() && text[at].unicode() <= 32) ++at;
    const QStringView number = QStringView(text).mid(at);
    qsizetype digit = number.startsWith(QLatin1Char('-')) || number.startsWith(QLatin1Char('+')) ? 1 : 0;
    // A lone sign, or nothing at all, is no number.
    if (digit == number.size()) return false;
    for (qsizetype i = digit; i < number.size(); ++i) {
        // Only ASCII digits pass, because isDigit alone would also accept the digits of other
        // scripts.
        if (!number[i].isDigit() || number[i].unicode() > 127) return false;
    }
    bool ok = false;
    // toInt's ok flag turns a value beyond int's range into false.
    value = number.toInt(&ok, 10);
    return ok;
}

// Where `word` (upper case) first stands in `text`, ASCII letters in either
// case; -1 when nowhere. Looks without making an upper-case copy.
qsizetype IndexOfAsciiWord(QStringView text, QStringView word)
{
    // Only the text's letters are folded, so word must already be upper case; an empty word
    // matches at 0.
    for (qsizetype at = 0; at + word.size() <= text.size(); ++at) {
        qsizetype i = 0;
        while (i < word.size()) {
            char16_t c = text[at + i].unicode();
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            if (c != word[i].unicode()) break;
            ++i;
        }
        if (i == word.size()) return at;
    }
    return -1;
}

// Cuts codes 0 to 32 from both ends, the same rule TrimBlanks uses; an all-blank view gives an
// empty one.
QStringView TrimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    return text.sliced(begin, end - begin);
}

}  // namespace

QString TrimBlanks(const QString& text)
{
    const QStringView trimmed = TrimmedView(text);
    // A line that needs no trim is shared, not copied.
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString AsciiUpper(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    }
    return out;
}

qsizetype CountOutsideParentheses(QStringView line, QChar separator)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // A "(" jumps to the first ")" after it, so separators inside are not counted:
        // "0,(0,1),8000" with "," counts 2.
        if (line[i] == QLatin1Char('(')) {
            const qsizetype close = line.indexOf(QLatin1Char(')'), i);
            if (close < 0) break;
            i = close;
        } else if (line[i] == separator) {
            ++count;
        }
    }
    return count;
}

QString ChooseSampleRate(const QString& bits, const QString& rates)
{
    // The loop overwrites chosen on each match, so the rate found last in a list's order wins. For
    // example, bits "" with rates "8000,11025" finds 11025, then 8000, and returns "8000".
    static const char* const narrow[] = {"4800", "11025", "9200", "7200", "8000"};
    static const char* const wide[] = {"4800", "9200", "11025", "8000", "7200"};
    static const char* const unknown[] = {"4800", "9200", "11025", "7200", "8000"};
    std::span<const char* const> candidates;
    if (bits == QLatin1String("2") || bits == QLatin1String("4") || bits == QLatin1String("8") ||
        bits == QLatin1String("0")) {
        candidates = narrow;
    } else if (bits == QLatin1String("12") || bits == QLatin1String("16")) {
        candidates = wide;
    } else if (bits.isEmpty()) {
        candidates = unknown;
    }
    QString chosen;
    for (const char* c : candidates) {
        // This is a substring test, so a range such as "7200-11025" offers only its two ends, not
        // the rates between them.
        if (rates.contains(QLatin1String(c))) chosen = QLatin1String(c);
    }
    return chosen;
}

void ParseGainRange(QString reply, const QString& prefix, std::pair<int, int>& range)
{
    // The prefix is matched in either case. For example, "+VGR: (0-255)" becomes " 0-255";
    // ReadInteger skips the leading blank and the range is (0, 255).
    const qsizetype at = IndexOfAsciiWord(reply, prefix);
    if (at >= 0) reply.remove(at, prefix.size());
    for (const QChar paren : {QLatin1Char('('), QLatin1Char(')')}) {
        const qsizetype p = reply.indexOf(paren);
        if (p >= 0) reply.remove(p, 1);
    }
    const qsizetype comma = reply.indexOf(QLatin1Char(','));
    if (comma >= 0) reply.remove(0, comma + 1);
    const qsizetype dash = reply.indexOf(QLatin1Char('-'));
    if (dash < 0) return;
    int min = 0;
    int max = 255;
    if (!ReadInteger(reply.left(dash), min)) min = 0;
    if (!ReadInteger(reply.mid(dash + 1), max)) max = 255;
    // Equal bounds also count as empty: "10-10" gives (-1, -1).
    range = min < max ? std::pair{min, max} : std::pair{-1, -1};
}

// A parenthesised item runs to its first ")", which is kept in the item; any other item runs to
// the next Separator or to the end. The first "(" and ")" are then removed from the item, so
// "(7200,8000),0" yields "7200,8000" and leaves "0".
QString TVsmLineParser::NextItem(QStringView& rest) const
{
    rest = TrimmedView(rest);
    qsizetype end = rest.startsWith(QLatin1Char('(')) ? rest.indexOf(QLatin1Char(')')) : rest.indexOf(Separator);
    if (end >= 0 && rest[end] == QLatin1Char(')')) ++end;
    if (end < 0) end = rest.size();
    QString item = rest.first(end).toString();
    rest = TrimmedView(rest.sliced(end));
    // Whatever single character follows the item is dropped as its separator.
    if (!rest.isEmpty()) rest = rest.sliced(1);
    for (const QChar paren : {QLatin1Char('('), QLatin1Char(')')}) {
        const qsizetype p = item.indexOf(paren);
        if (p >= 0) item.remove(p, 1);
    }
    return item;
}

bool TVsmLineParser::ParseVsmLine(const QString& text)
{
    // Reset first so that no field of an earlier line survives a shorter one.
    Current = TCompressionRec{};
    QString unprefixed = text;
    // Matched in either case; the 5 removed is the length of "+VSM:".
    const qsizetype prefix = IndexOfAsciiWord(unprefixed, u"+VSM:");
    if (prefix >= 0) unprefixed.remove(prefix, 5);
    QStringView line = unprefixed;
    // A comma anywhere, even inside parentheses, makes "," the separator; ";" is used only on
    // lines without a comma.
    if (line.contains(QLatin1Char(','))) Separator = QLatin1Char(',');
    else if (line.contains(QLatin1Char(';'))) Separator = QLatin1Char(';');
    else return false;

    const qsizetype items = 1 + CountOutsideParentheses(line, Separator);
    TCompressionRec& c = Current;
    // Any count other than 3, 5 or 7 fills nothing, so the empty cmid fails the name check below.
    if (items == 3) {
        c.cml = NextItem(line);
        c.cmid = NextItem(line);
        // A 3-item line gives no width, so the rate comes from the list for an unknown width.
        c.vsr = ChooseSampleRate(QString(), NextItem(line));
    } else if (items == 5 || items == 7) {
        c.cml = NextItem(line);
        c.cmid = NextItem(line);
        c.bps = NextItem(line);
        c.tm = NextItem(line);
        // For example, 128,"8-BIT LINEAR",8,0,(7200,8000,11025),0,0 counts 7 items. The narrow
        // list meets 11025, 7200 and 8000 and keeps "8000", scs and sel become "0", and the name
        // becomes "UNSIGNED PCM".
        c.vsr = ChooseSampleRate(c.bps.Text(), NextItem(line));
        if (items == 7) {
            // Only the first value of each item is kept, as FirstValue reads it.
            c.scs = FirstValue(NextItem(line));
            c.sel = FirstValue(NextItem(line));
        }
    }

    QString upperCmid = AsciiUpper(c.cmid.Text());
    // Only this exact text is rewritten in cmid itself; other signed spellings keep their cmid and
    // differ only in Name.
    if (upperCmid == QLatin1String("SIGNED LINEAR")) {
        c.cmid = QStringLiteral("SIGNED PCM");
        upperCmid = c.cmid.Text();
    }
    const QString name = NormalisedName(upperCmid);
    if (name.isEmpty()) return false;
    c.Name = name;

    // This runs after the rate was chosen, so a width filled in here does not change vsr.
    const QString bits = TrimBlanks(c.bps.Text());
    if (bits.isEmpty() || bits == QLatin1String("0")) {
        if (ContainsAny(upperCmid, {"8-BIT", "8BIT"})) c.bps = QStringLiteral("8");
        else if (ContainsAny(upperCmid, {"16-BIT", "16BIT"})) c.bps = QStringLiteral("16");
        // IMA ADPCM carries 4 bits a sample whatever the line leaves out.
        else if (name == QLatin1String("IMA ADPCM")) c.bps = QStringLiteral("4");
        else c.bps = QStringLiteral("8");
    }
    return true;
}

QString TVsmLineParser::BuildVsmCommand() const
{
    QStringList values;
    for (const TShortString30* f : {&Current.cml, &Current.vsr, &Current.scs, &Current.sel}) {
        // Only cml, vsr, scs and sel go into the command, in that order. For example, "128",
        // "8000", "0" and "0" with "," give "at+vsm=128,8000,0,0", and a 3-item line gives
        // "at+vsm=128,8000".
        if (f->Length > 0) values << f->Text();
    }
    return QStringLiteral("at+vsm=") + values.join(Separator);
}

QString ModemCompressionsLine(const TCompressionRec& r)
{
    // Always seven fields joined by ",", with empty ones kept as empty places, whatever the
    // separator of the reply line was.
    return QStringList{r.Name.Text(), r.cml.Text(), r.bps.Text(), r.tm.Text(),
                       r.vsr.Text(),  r.scs.Text(), r.sel.Text()}
        .join(QLatin1Char(','));
}

}  // namespace qvr
