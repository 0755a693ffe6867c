#include "engine/ModemText.h"

#include <QStringDecoder>

namespace qvr {

namespace {

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Calls test(begin, length) for every line of `text` that is ended by CR or
// LF, until it returns true; the unfinished last line is not a line yet.
template <typename Test>
bool AnyLine(const QString& text, Test&& test)
{
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsLineEnd(text[i])) continue;
        if (test(begin, i - begin)) return true;
        begin = i + 1;
    }
    return false;
}

// The start of the first whole line that reads `word`, or -1.
qsizetype FindLine(const QString& text, const char* word)
{
    const QLatin1String w(word);
    qsizetype at = -1;
    AnyLine(text, [&](qsizetype begin, qsizetype length) {
        if (length != w.size() || QStringView(text).mid(begin, length) != w) return false;
        at = begin;
        return true;
    });
    return at;
}

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F;
}

}  // namespace

QString TrimControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text[begin])) ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

QString FindReplyWord(const QString& rxText)
{
    // One pass over the lines, as this runs at every arrival while a command
    // waits: "ok" wins wherever it stands, then "error", then "connect".
    bool error = false;
    bool connect = false;
    const bool ok = AnyLine(rxText, [&](qsizetype begin, qsizetype length) {
        const QStringView line = QStringView(rxText).sliced(begin, length);
        if (line == QLatin1String("ok") || line == QLatin1String("OK")) return true;
        error = error || line == QLatin1String("error") || line == QLatin1String("ERROR");
        connect = connect || line == QLatin1String("connect") || line == QLatin1String("CONNECT");
        return false;
    });
    if (ok) return QStringLiteral("ok");
    if (error) return QStringLiteral("error");
    if (connect) return QStringLiteral("connect");
    return QString();
}

QString QueryReplyText(const QString& rxText)
{
    QString reply = rxText;
    qsizetype at = FindLine(reply, "OK");
    if (at < 0) at = FindLine(reply, "ok");
    if (at >= 0) reply.remove(at, 2);
    return TrimControls(reply);
}

bool IsRingLine(QStringView line)
{
    return line.startsWith(QLatin1String("RING")) || line.startsWith(QLatin1String("ring"));
}

QString LineText(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

}  // namespace qvr
