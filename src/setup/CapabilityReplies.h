#pragma once
// Reading a voice modem's answers to the V.253 test commands: one line of the
// "at+vsm=?" reply into a voice coding, the sampling rate to use, the
// command that selects the coding, and the gain ranges of "at+vgr=?" and
// "at+vgt=?". Modems differ in punctuation, quoting and how many items they
// report; these rules decide how each variant is read. Plain functions and
// one small parser object, no port and no files.

#include "profile/CompressionRec.h"

#include <QString>

#include <utility>

namespace qvr {

// Trim as the modem text needs it: characters 0 to 32 off both ends.
QString TrimBlanks(const QString& text);
// Upper case of ASCII letters only.
QString AsciiUpper(const QString& text);

// How many `separator`s stand outside the line's parenthesised parts, "("
// to ")": a list of rates in parentheses is one item. A "(" without a ")"
// after it takes the rest of the line; a ")" with no "(" before it is text.
qsizetype CountOutsideParentheses(QStringView line, QChar separator);

// The rate to record with among `rates` (a single rate, a list or a range,
// parentheses already removed), for a coding of `bits` bits per sample: the
// last candidate found in the order of the width's list, so an 8-bit coding
// offering 7200 and 8000 takes 8000 and a 16-bit one 7200. Empty when none
// is offered or the width is not one of "", "0", "2", "4", "8", "12", "16".
QString ChooseSampleRate(const QString& bits, const QString& rates);

// A gain range written as minimum "-" maximum, such as "+VGR: (0-255)".
// `prefix` ("+VGR:" or "+VGT:") is removed, then the first "(" and ")", and
// whatever precedes a ",". A bound that is not a decimal number reads as 0
// (minimum) or 255 (maximum); a range that is empty or reversed gives
// (-1, -1). Without a "-" the range is left as it was.
void ParseGainRange(QString reply, const QString& prefix, std::pair<int, int>& range);

// One line of the "at+vsm=?" reply at a time, into `Current`.
class TVsmLineParser {
public:
    TCompressionRec Current;
    QChar Separator = QLatin1Char(',');  // "," or ";": the items' separator on the line

    // Fills Current from one reply line (already trimmed); false when the
    // line is not a coding the program can use: no separator, an item count
    // other than 3, 5 or 7, or a name that names no known coding.
    bool ParseVsmLine(const QString& line);

    // "at+vsm=" with cml, vsr, scs and sel of Current joined by Separator;
    // empty fields are left out.
    QString BuildVsmCommand() const;

    // Takes the next item off the front of `rest`.
    QString NextItem(QStringView& rest) const;
};

// The line of "Modem compressions" for a row: Name,cml,bps,tm,vsr,scs,sel.
QString ModemCompressionsLine(const TCompressionRec& rec);

}  // namespace qvr
