/*
 * Splits UTF-8 text into rows of RFC 4180 fields, recording the line each row starts on, then
 * makes each row a card: the first field is the name and the rest are its numbers.
 */
#include "contacts/CsvContacts.h"

#include <QStringDecoder>

#include <algorithm>

namespace qvr {

namespace {

// Line is where the row starts, with line breaks inside quotes counted.
struct TCsvRow {
    QStringList Fields;
    int Line = 0;
};

QList<TCsvRow> CsvRows(const QString& text, QChar separator)
{
    QList<TCsvRow> rows;
    TCsvRow row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    int quoteLine = 0;
    row.Line = 1;
    // A row that is one blank field (an empty line) is dropped; a row like ",," is kept.
    const auto endRow = [&] {
        row.Fields << field;
        const bool blank = row.Fields.size() == 1 && row.Fields[0].trimmed().isEmpty();
        if (!blank) rows << row;
        row = TCsvRow{};
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote is one literal quote; a single one ends quoting, and anything
                // after it up to the separator is added as it stands: "ab"c gives abc.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n')) ++line;
                field += c;
            }
        } else if (c == QLatin1Char('"') && !fieldStarted) {
            // A quote opens quoting only at a field's start; anywhere else it is an ordinary
            // character.
            quoted = fieldStarted = true;
            quoteLine = line;
        } else if (c == separator) {
            row.Fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == QLatin1Char('\n')) {
            endRow();
            row.Line = ++line;
        } else if (c != QLatin1Char('\r')) {
            // Carriage returns outside quotes never get here, so CRLF files read like LF ones.
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) throw EContactFileError(QStringLiteral("the quote opened on line %1 is never closed").arg(quoteLine));
    endRow();
    return rows;
}

bool HasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

QList<TContactCard> ReadContactsCsv(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (utf8.hasError()) throw EContactFileError(QStringLiteral("it is not UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // Without a line break, the whole text is the first line.
    const QString firstLine = text.left(text.indexOf(QLatin1Char('\n')));
    const QChar separator =
        firstLine.contains(QLatin1Char(';')) && !firstLine.contains(QLatin1Char(',')) ? QLatin1Char(';') : QLatin1Char(',');
    QList<TCsvRow> rows = CsvRows(text, separator);
    // A first row "name,number" is dropped as a heading; "Ann,555" is kept.
    if (!rows.isEmpty() && rows[0].Fields.size() >= 2 && !HasDigit(rows[0].Fields[1]))
        rows.removeFirst();  // the heading ("name,number")
    QList<TContactCard> cards;
    for (const TCsvRow& row : rows) {
        TContactCard card;
        card.Name = row.Fields[0].simplified();
        for (qsizetype i = 1; i < row.Fields.size(); ++i) {
            const QString number = row.Fields[i].simplified();
            // Repeats are dropped only when they are written the same after simplifying; matching
            // by digits is left to the phone book.
            if (!number.isEmpty() && !card.Numbers.contains(number)) card.Numbers << number;
        }
        if (card.Numbers.isEmpty()) throw EContactFileError(QStringLiteral("line %1 has no number").arg(row.Line));
        // A row without a name is named after its first number.
        if (card.Name.isEmpty()) card.Name = card.Numbers.front();
        cards << card;
    }
    return cards;
}

}  // namespace qvr
