#pragma once
// Reading the modem's command-mode text: reply words and query replies in
// everything received since a command was sent, ring lines and the text of
// a line.

#include <QByteArray>
#include <QString>
#include <QStringView>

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

// A ring line: one that begins with "RING" or "ring" (some modems add a
// cadence: "RING A"). A name line such as "NAME=SPRINGER" is no ring.
bool IsRingLine(QStringView line);

// A line's bytes as text: UTF-8 when they are valid UTF-8, else Latin-1
// (older modems pass the network's 8-bit text on as it came).
QString LineText(const QByteArray& line);

// Trims blanks and control characters at both ends.
QString TrimControls(const QString& text);

}  // namespace qvr
