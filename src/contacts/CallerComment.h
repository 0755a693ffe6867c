#pragma once
// A recording's comment as caller ID wrote it: the number, a blank and the
// caller-ID name ("4075551212 JOHN DOE"), or a withheld mark ("P"). What
// the user typed instead is a name of its own.

#include <QString>

namespace qvr {

class TPhoneBook;

struct TCommentCaller {
    QString Number;  // empty when the comment does not begin with one
    QString Name;    // the rest
};

TCommentCaller SplitCallerComment(const QString& comment);

// The caller as the list's Caller column shows it: the phone book's name
// for the number, else the caller-ID name.
QString CallerOfComment(const TPhoneBook& book, const QString& comment);

}  // namespace qvr
