#include "contacts/CallerComment.h"

#include "contacts/NumberMatch.h"
#include "contacts/PhoneBook.h"

namespace qvr {

TCommentCaller SplitCallerComment(const QString& comment)
{
    const QString text = comment.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString first = blank < 0 ? text : text.left(blank);
    const bool number = !SignificantDigits(first).isEmpty() || IsWithheldNumber(first) ||
                        (first.contains(QLatin1Char('0')) && first.count(QLatin1Char('0')) == first.size());
    if (!number) return {QString(), text};
    return {first, blank < 0 ? QString() : text.mid(blank + 1).trimmed()};
}

QString CallerOfComment(const TPhoneBook& book, const QString& comment)
{
    const TCommentCaller caller = SplitCallerComment(comment);
    if (!caller.Number.isEmpty()) {
        const QString name = book.NameOf(caller.Number);
        if (!name.isEmpty()) return name;
    }
    return caller.Name;
}

}  // namespace qvr
