/*
 * Turns a caller's number, caller-ID name and phone-book name into display lines. The service's
 * words for a withheld or unavailable number are matched against a fixed table after trimming and
 * uppercasing, and each is shown as a readable phrase. A name that is one of these words is
 * dropped.
 */
#include "notify/CallerDescription.h"

namespace qvr {

namespace {

// What the caller-ID service sends instead of a number it does not give.
struct TWithheldWord {
    const char* Word;
    const char* Shown;
};

constexpr TWithheldWord kWithheldWords[] = {
    {"P", "Private number"},         {"PRIVATE", "Private number"}, {"ANONYMOUS", "Private number"},
    {"O", "Number not available"},   {"OUT OF AREA", "Number not available"},
    {"UNAVAILABLE", "Number not available"},
};

const TWithheldWord* WithheldWord(const QString& text)
{
    // Example: " private " becomes "PRIVATE" and matches.
    const QString word = text.trimmed().toUpper();
    for (const TWithheldWord& w : kWithheldWords) {
        if (word == QLatin1String(w.Word)) return &w;
    }
    return nullptr;
}

QString ShownNumber(const QString& number)
{
    const TWithheldWord* withheld = WithheldWord(number);
    return withheld ? QString::fromLatin1(withheld->Shown) : number.trimmed();
}

}  // namespace

QStringList CallerLines(const TCallerDescription& caller)
{
    const QString book = caller.BookName.trimmed();
    // A name withheld ("P") says nothing the number line does not.
    const QString id = WithheldWord(caller.IdName) ? QString() : caller.IdName.trimmed();
    const QString number = ShownNumber(caller.Number);
    QStringList lines;
    // Example: book "Ann" with ID "ANN SMITH" gives "Ann (ANN SMITH)". Book "Ann" with ID "ANN"
    // gives just "Ann".
    if (!book.isEmpty() && !id.isEmpty() && book.compare(id, Qt::CaseInsensitive) != 0)
        lines << book + QStringLiteral(" (") + id + QLatin1Char(')');
    else if (!book.isEmpty())
        lines << book;
    else if (!id.isEmpty())
        lines << id;
    if (!number.isEmpty()) lines << number;
    // Only when the name and the number are both empty.
    if (lines.isEmpty()) lines << QStringLiteral("No caller ID");
    return lines;
}

}  // namespace qvr
