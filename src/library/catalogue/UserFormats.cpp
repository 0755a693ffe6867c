/*
 * Fits locale date and time formats to catalogue rows and gives the ones in use. Each format is
 * tested by writing a sample and reading it back, and falls back to ISO text when the test fails.
 * The formats in use are an installed set or the system's, worked out once. AllCatalogueFormats
 * gathers the distinct formats of all locales for reading older rows, and the Format and Parse
 * helpers use the formats in use.
 */
#include "library/catalogue/UserFormats.h"

#include <QRegularExpression>
#include <QSet>

namespace qvr {

namespace {

// Longest texts the row's fields take; DateReadsBack and TimeReadsBack reject formats that write
// more.
constexpr int kDateWidth = 12;  // the "DateS" field
constexpr int kTimeWidth = 16;  // the "TimeS" field

// Set by SetUserDateTimeFormats; while empty, the system's formats are used.
std::optional<TDateTimeFormats> installed;

QString FourDigitYear(QString format)
{
    // Only when there is no four-digit year: "dd/MM/yy" becomes "dd/MM/yyyy".
    if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Long time formats carry the time zone ("t", sometimes in brackets): a row
// keeps the time of day only.
QString WithoutTimeZone(QString format)
{
    // Removes each run of "t" with the spaces and brackets around it: "HH:mm:ss (t)" becomes
    // "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\(?\\s*t+\\s*\\)?"));
    format.remove(zone);
    return format.trimmed();
}

bool DateReadsBack(const QLocale& locale, const QString& format)
{
    const QDate sample(2006, 12, 28);
    const QString text = locale.toString(sample, format);
    // Both the width and an exact read-back must hold for the format to be kept.
    return text.size() <= kDateWidth && locale.toDate(text, format) == sample;
}

bool TimeReadsBack(const QLocale& locale, const QString& format)
{
    // An hour after noon: a format that drops AM/PM writes "9:30:05" and reads back 9:30:05, so it
    // fails.
    const QTime sample(21, 30, 5);
    const QString text = locale.toString(sample, format);
    return text.size() <= kTimeWidth && locale.toTime(text, format) == sample;
}

}  // namespace

TDateTimeFormats CatalogueFormatsFor(const QLocale& locale)
{
    TDateTimeFormats f;
    f.Locale = locale;
    f.ShortDate = FourDigitYear(f.Locale.dateFormat(QLocale::ShortFormat));
    f.Time = WithoutTimeZone(f.Locale.timeFormat(QLocale::LongFormat));
    if (!DateReadsBack(f.Locale, f.ShortDate)) f.ShortDate = QStringLiteral("yyyy-MM-dd");
    if (!TimeReadsBack(f.Locale, f.Time)) f.Time = QStringLiteral("HH:mm:ss");
    return f;
}

TDateTimeFormats SystemDateTimeFormats()
{
    return CatalogueFormatsFor(QLocale::system());
}

TFormatCandidates AllCatalogueFormats()
{
    // Two formats that write the same texts read them the same way: one of
    // them is enough.
    static const QDate days[] = {QDate(2006, 12, 28), QDate(2007, 1, 5)};
    static const QTime times[] = {QTime(9, 30, 5), QTime(21, 30, 5)};
    TFormatCandidates all;
    QSet<QString> dates;
    QSet<QString> timesSeen;
    // Each key joins the format with its texts for both samples; a pair is added only once per
    // key, in the order found.
    auto add = [&](const TDateTimeFormats& f) {
        const QString dateKey = f.ShortDate + QLatin1Char('|') + f.Locale.toString(days[0], f.ShortDate) +
                                QLatin1Char('|') + f.Locale.toString(days[1], f.ShortDate);
        if (!dates.contains(dateKey)) {
            dates.insert(dateKey);
            all.Dates.emplace_back(f.Locale, f.ShortDate);
        }
        const QString timeKey = f.Time + QLatin1Char('|') + f.Locale.toString(times[0], f.Time) + QLatin1Char('|') +
                                f.Locale.toString(times[1], f.Time);
        if (!timesSeen.contains(timeKey)) {
            timesSeen.insert(timeKey);
            all.Times.emplace_back(f.Locale, f.Time);
        }
    };
    // Added first, so the formats in use sit at index 0 of both lists.
    add(UserDateTimeFormats());
    const auto locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : locales) add(CatalogueFormatsFor(locale));
    return all;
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
    // The message quotes the text as given, before trimming.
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
