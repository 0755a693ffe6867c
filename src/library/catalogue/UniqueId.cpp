/*
 * Builds nine-character ids from a timestamp and a counter in base 36, and reads the timestamp
 * back out of one.
 */
#include "library/catalogue/UniqueId.h"

namespace qvr {

namespace {

QString Base36(quint64 value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString out(digits, QLatin1Char('0'));
    // Fills the digits from the right. A value above 36^digits − 1 keeps only its lower digits.
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QLatin1Char(kDigits[value % 36]);
        value /= 36;
    }
    return out;
}

const QDateTime kEpoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

}  // namespace

QString MakeUniqueId(const QDateTime& now, quint32 counter)
{
    // Moments before the start of 2000 count as 0 seconds.
    const qint64 seconds = std::max<qint64>(0, kEpoch.secsTo(now));
    // The counter is taken modulo 46656: counter 46657 gives "001".
    return Base36(static_cast<quint64>(seconds), 6) + Base36(counter % (36 * 36 * 36), 3);
}

QDateTime UniqueIdTime(const QString& id)
{
    if (id.size() != 9) return {};
    qint64 seconds = 0;
    for (int i = 0; i < id.size(); ++i) {
        const char16_t c = id[i].unicode();
        // Only digits and upper-case letters are accepted; any other character gives an invalid
        // result.
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1;
        if (digit < 0) return {};
        // Only the first six digits carry the time; the last three are just checked.
        if (i < 6) seconds = seconds * 36 + digit;
    }
    return kEpoch.addSecs(seconds).toLocalTime();
}

}  // namespace qvr
