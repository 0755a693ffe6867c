#pragma once
// Reading the modem's command-mode text: reply words, query replies and
// caller-ID values. Plain functions over everything received since the
// text was last cleared.

#include <QString>

namespace qvr {

// The reply word found in `rxText`, tested in this order and matching
// exactly the two spellings of each: "ok"/"OK", "error"/"ERROR",
// "connect"/"CONNECT". Empty when there is none ("Ok" is not a reply).
QString FindReplyWord(const QString& rxText);

// A query's reply: the text with its first "OK" and then its first "ok"
// removed, trimmed of blanks and control characters at both ends.
QString QueryReplyText(const QString& rxText);

// The value after `keyword` ("NMBR", "ERRM"): the text from the first
// upper-case keyword to the end (all of it when only the lower-case
// spelling occurs), after its first "=", trimmed of blanks and control
// characters. Empty optional when neither spelling occurs.
bool FindCallerValue(const QString& rxText, const QString& keyword, QString& value);

// Trims blanks and control characters at both ends.
QString TrimControls(const QString& text);

}  // namespace qvr
