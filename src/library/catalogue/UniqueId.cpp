#include "library/catalogue/UniqueId.h"

namespace qvr {

namespace {

QString Base36(quint64 value, int digits)
{
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString out(digits, QLatin1Char('0'));
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = QLatin1Char(kDigits[value % 36]);
        value /= 36;
    }
    return out;
}

}  // namespace

QString MakeUniqueId(const QDateTime& now, quint32 counter)
{
    static const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const qint64 seconds = std::max<qint64>(0, epoch.secsTo(now));
    return Base36(static_cast<quint64>(seconds), 6) + Base36(counter % (36 * 36 * 36), 3);
}

}  // namespace qvr
