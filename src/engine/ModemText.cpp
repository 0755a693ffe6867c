#include "engine/ModemText.h"

namespace qvr {

namespace {

bool HasEither(const QString& text, const char* lower, const char* upper)
{
    return text.contains(QLatin1String(lower)) || text.contains(QLatin1String(upper));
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
    if (HasEither(rxText, "ok", "OK")) return QStringLiteral("ok");
    if (HasEither(rxText, "error", "ERROR")) return QStringLiteral("error");
    if (HasEither(rxText, "connect", "CONNECT")) return QStringLiteral("connect");
    return QString();
}

QString QueryReplyText(const QString& rxText)
{
    QString reply = rxText;
    qsizetype at = reply.indexOf(QLatin1String("OK"));
    if (at >= 0) reply.remove(at, 2);
    at = reply.indexOf(QLatin1String("ok"));
    if (at >= 0) reply.remove(at, 2);
    return TrimControls(reply);
}

bool FindCallerValue(const QString& rxText, const QString& keyword, QString& value)
{
    const qsizetype upper = rxText.indexOf(keyword);
    if (upper < 0 && !rxText.contains(keyword.toLower())) return false;
    QString piece = upper >= 0 ? rxText.mid(upper) : rxText;
    const qsizetype eq = piece.indexOf(QLatin1Char('='));
    if (eq >= 0) piece = piece.mid(eq + 1);
    value = TrimControls(piece);
    return true;
}

}  // namespace qvr
