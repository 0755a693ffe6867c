#include "library/catalogue/CallerText.h"

#include <QRegularExpression>

namespace qvr {

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Plain character tests: a call log reads this for every call.
bool LooksLikeNumber(const QString& word)
{
    if (IsWithheldNumber(word)) return true;
    static const QString inside = QStringLiteral("()#*.-");
    bool digit = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        if (IsDigit(c)) digit = true;
        else if (!(i == 0 && c == QLatin1Char('+')) && !inside.contains(c)) return false;
    }
    // "-" or "." may not lead: "-5" is no number a line sends.
    return digit && word[0] != QLatin1Char('.') && word[0] != QLatin1Char('-');
}

}  // namespace

bool IsWithheldNumber(QStringView number)
{
    const QStringView n = number.trimmed();
    for (const char* withheld : {"P", "O", "PRIVATE", "ANONYMOUS"}) {
        if (n.compare(QLatin1String(withheld), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

TCallerParts SplitCallerText(const QString& comment)
{
    const QString text = comment.trimmed();
    if (text.isEmpty()) return {};
    qsizetype gap = 0;
    while (gap < text.size() && !text[gap].isSpace()) ++gap;
    if (gap == text.size()) gap = -1;
    const QString first = gap < 0 ? text : text.left(gap);
    if (!LooksLikeNumber(first)) return {QString(), text};
    QString rest = gap < 0 ? QString() : text.mid(gap).trimmed();
    // Caller-ID text kept whole, as earlier versions did: "NAME = ..." on
    // the line after the number.
    static const QRegularExpression nameTag(QStringLiteral("^NAME\\s*=\\s*"), QRegularExpression::CaseInsensitiveOption);
    if (rest.startsWith(QLatin1String("NAME"), Qt::CaseInsensitive)) rest.remove(nameTag);
    return {first, rest.simplified()};
}

}  // namespace qvr
