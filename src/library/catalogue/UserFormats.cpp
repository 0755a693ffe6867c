#include "library/catalogue/UserFormats.h"

#include <QRegularExpression>

namespace qvr {

namespace {

constexpr int kDateWidth = 12;  // the "DateS" field
constexpr int kTimeWidth = 16;  // the "TimeS" field

std::optional<TDateTimeFormats> installed;

QString FourDigitYear(QString format)
{
    if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Long time formats carry the time zone ("t", sometimes in brackets): a row
// keeps the time of day only.
QString WithoutTimeZone(QString format)
{
    static const QRegularExpression zone(QStringLiteral("\\(?\\s*t+\\s*\\)?"));
    format.remove(zone);
    return format.trimmed();
}

bool DateReadsBack(const QLocale& locale, const QString& format)
{
    const QDate sample(2006, 12, 28);
    const QString text = locale.toString(sample, format);
    return text.size() <= kDateWidth && locale.toDate(text, format) == sample;
}

bool TimeReadsBack(const QLocale& locale, const QString& format)
{
    const QTime sample(21, 30, 5);
    const QString text = locale.toString(sample, format);
    return text.size() <= kTimeWidth && locale.toTime(text, format) == sample;
}

}  // namespace

TDateTimeFormats SystemDateTimeFormats()
{
    TDateTimeFormats f;
    f.Locale = QLocale::system();
    f.ShortDate = FourDigitYear(f.Locale.dateFormat(QLocale::ShortFormat));
    f.Time = WithoutTimeZone(f.Locale.timeFormat(QLocale::LongFormat));
    if (!DateReadsBack(f.Locale, f.ShortDate)) f.ShortDate = QStringLiteral("yyyy-MM-dd");
    if (!TimeReadsBack(f.Locale, f.Time)) f.Time = QStringLiteral("HH:mm:ss");
    return f;
}

TDateTimeFormats UserDateTimeFormats()
{
    if (installed) return *installed;
    // The locale of a process is fixed when it starts.
    static const TDateTimeFormats system = SystemDateTimeFormats();
    return system;
}

void SetUserDateTimeFormats(std::optional<TDateTimeFormats> formats)
{
    installed = std::move(formats);
}

QString FormatShortDate(QDate date)
{
    const TDateTimeFormats f = UserDateTimeFormats();
    return f.Locale.toString(date, f.ShortDate);
}

QString FormatTime(QTime time)
{
    const TDateTimeFormats f = UserDateTimeFormats();
    return f.Locale.toString(time, f.Time);
}

QDate ParseShortDate(const QString& text)
{
    const TDateTimeFormats f = UserDateTimeFormats();
    const QDate d = f.Locale.toDate(text.trimmed(), f.ShortDate);
    if (!d.isValid()) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
    return d;
}

QTime ParseTime(const QString& text)
{
    const TDateTimeFormats f = UserDateTimeFormats();
    const QTime t = f.Locale.toTime(text.trimmed(), f.Time);
    if (!t.isValid()) throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text).toStdString());
    return t;
}

}  // namespace qvr
