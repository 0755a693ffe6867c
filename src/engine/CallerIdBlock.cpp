/*
 * Parses single caller-ID lines into tagged items and gathers one call's items in a
 * TCallerIdBlock. The block keeps one value slot per tag and a bit mask of the tags set so far.
 * ParseCallerItem looks the tag up in kTags and passes the value through CleanCallerValue. Shown
 * and Text then let an ERRM item take the place of the number and name.
 */
#include "engine/CallerIdBlock.h"

namespace qvr {

namespace {

struct TTagName {
    TCallerTag tag;
    const char* upper;
    const char* lower;
};

constexpr TTagName kTags[] = {
    {TCallerTag::Date, "DATE", "date"},   {TCallerTag::Time, "TIME", "time"},
    {TCallerTag::Number, "NMBR", "nmbr"}, {TCallerTag::Name, "NAME", "name"},
    {TCallerTag::Error, "ERRM", "errm"},
};

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QStringView TrimBlanks(QStringView text)
{
    while (!text.isEmpty() && IsBlank(text.front())) text = text.mid(1);
    while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
    return text;
}

}  // namespace

std::optional<TCallerItem> ParseCallerItem(QStringView line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    const QStringView tag = TrimBlanks(line.left(eq));
    for (const TTagName& t : kTags) {
        // Only the all-capital or all-small spelling matches, so "Nmbr" is no item; the tag is
        // taken from everything before the first "=".
        if (tag == QLatin1String(t.upper) || tag == QLatin1String(t.lower))
            return TCallerItem{t.tag, CleanCallerValue(line.mid(eq + 1))};
    }
    return std::nullopt;
}

QString CleanCallerValue(QStringView value)
{
    QString clean;
    clean.reserve(value.size());
    for (QChar c : value) {
        if (c == QLatin1Char('\t')) clean += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control) clean += c;
    }
    return TrimBlanks(clean).toString();
}

QString FitCallerText(const QString& text, qsizetype max)
{
    if (text.size() <= max) return text;
    qsizetype length = max;
    // Cutting before a high surrogate can make the result one character shorter than `max`.
    if (length > 0 && text[length - 1].isHighSurrogate()) --length;
    return text.left(length);
}

void TCallerIdBlock::Set(const TCallerItem& item)
{
    // A second item with the same tag overwrites the first.
    values_[static_cast<std::size_t>(item.Tag)] = item.Value;
    seen_ |= Bit(item.Tag);
}

void TCallerIdBlock::Clear()
{
    for (QString& v : values_) v.clear();
    seen_ = 0;
}

QString TCallerIdBlock::Shown() const
{
    return Has(TCallerTag::Error) ? Value(TCallerTag::Error) : Value(TCallerTag::Number);
}

QString TCallerIdBlock::Text() const
{
    if (Has(TCallerTag::Error)) return Value(TCallerTag::Error);
    const QString& number = Value(TCallerTag::Number);
    const QString& name = Value(TCallerTag::Name);
    // With only one of the two, that one alone is returned and no blank is added.
    if (number.isEmpty() || name.isEmpty()) return number + name;
    return number + QLatin1Char(' ') + name;
}

}  // namespace qvr
