#include "library/catalogue/CallerText.h"

#include <QRegularExpression>

namespace qvr {

namespace {

bool LooksLikeNumber(const QString& word)
{
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9()#*][0-9()#*.\\-]*$"));
    static const QRegularExpression withheld(QStringLiteral("^(P|O|PRIVATE|ANONYMOUS)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (withheld.match(word).hasMatch()) return true;
    return number.match(word).hasMatch() && word.contains(QRegularExpression(QStringLiteral("[0-9]")));
}

}  // namespace

TCallerParts SplitCallerText(const QString& comment)
{
    const QString text = comment.trimmed();
    if (text.isEmpty()) return {};
    static const QRegularExpression space(QStringLiteral("\\s"));
    const qsizetype gap = text.indexOf(space);
    const QString first = gap < 0 ? text : text.left(gap);
    if (!LooksLikeNumber(first)) return {QString(), text};
    QString rest = gap < 0 ? QString() : text.mid(gap).trimmed();
    // Caller-ID text kept whole, as earlier versions did: "NAME = ..." on
    // the line after the number.
    static const QRegularExpression nameTag(QStringLiteral("^NAME\\s*=\\s*"), QRegularExpression::CaseInsensitiveOption);
    rest.remove(nameTag);
    return {first, rest.simplified()};
}

}  // namespace qvr
