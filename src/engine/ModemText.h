#pragma once
// Reading the modem's command-mode text: reply words, query replies and
// caller-ID values. Plain functions over everything received since the
// text was last cleared.

#include <QString>

namespace qvr {

// The reply word in `rxText`: a whole line (ended by CR or LF) that is
// exactly one of the two spellings of a word, tested in this order:
// "ok"/"OK", "error"/"ERROR", "connect"/"CONNECT". Empty when there is none
// ("Ok" is not a reply). A word inside other text is no reply: caller-ID
// names such as "BROOKS" or "CONNECTICUT MUTUAL" hold them.
QString FindReplyWord(const QString& rxText);

// A query's reply: the text without its first "OK" line (or, failing one,
// its first "ok" line), trimmed of blanks and control characters at both
// ends. Inner line breaks stay.
QString QueryReplyText(const QString& rxText);

// True when `rxText` holds a whole line that begins with "RING" or "ring"
// (some modems add a cadence: "RING A"). A name line such as "NAME=SPRINGER"
// is no ring.
bool HasRingLine(const QString& rxText);

// The value after `keyword` ("NMBR", "ERRM"): the text from the first
// upper-case keyword to the end (all of it when only the lower-case
// spelling occurs), after its first "=", trimmed of blanks and control
// characters. Empty optional when neither spelling occurs.
bool FindCallerValue(const QString& rxText, const QString& keyword, QString& value);

// Trims blanks and control characters at both ends.
QString TrimControls(const QString& text);

}  // namespace qvr
