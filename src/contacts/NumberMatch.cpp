#include "contacts/NumberMatch.h"

namespace qvr {

QString SignificantDigits(QStringView number)
{
    QString digits;
    digits.reserve(number.size());
    for (qsizetype i = 0; i < number.size(); ++i) {
        // "+44 (0)20 ..." shows the trunk prefix that is dialled only at home.
        if (number.mid(i).startsWith(QLatin1String("(0)"))) {
            i += 2;
            continue;
        }
        const QChar c = number[i];
        // ASCII digits only: a caller-ID block or a vCard writes no others.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (digits.isEmpty() && c == QLatin1Char('0')) continue;
            digits += c;
        }
    }
    return digits;
}

QString DigitsTail(QStringView digits)
{
    return digits.right(kMinMatchDigits).toString();
}

bool DigitsMatch(QStringView a, QStringView b)
{
    if (a.isEmpty() || b.isEmpty()) return false;
    if (a.size() > b.size()) std::swap(a, b);
    if (a.size() == b.size()) return a == b;
    return a.size() >= kMinMatchDigits && b.endsWith(a);
}

bool SameNumber(QStringView a, QStringView b)
{
    return DigitsMatch(SignificantDigits(a), SignificantDigits(b));
}

}  // namespace qvr
