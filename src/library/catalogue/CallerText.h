#pragma once
// A recording's "Comment" read back as the caller it was written for: the
// recording keeps the caller ID's number and name with a blank between
// them (or the modem's error text), the user may have typed anything.

#include <QString>

namespace qvr {

// The caller withheld the number, or the network could not pass it on:
// "P" (private), "O" (out of area), "PRIVATE" or "ANONYMOUS", in any case.
bool IsWithheldNumber(QStringView number);

struct TCallerParts {
    QString Number;
    QString Name;
};

// The first word is the number when it looks like one (digits with the
// usual "+-(). #*" in between) or is a withheld marker ("P", "O",
// "PRIVATE", "ANONYMOUS"); the rest is the caller ID's name (an older
// row's "NAME =" before it dropped). A comment that does not begin with a
// number is the caller's name, as the row has it. A blank comment is no
// caller.
TCallerParts SplitCallerText(const QString& comment);

}  // namespace qvr
