#pragma once
// A recording's comment as the Caller column shows it. The comment is read
// as the call log reads it (library/catalogue/CallerText.h): the number
// (or a withheld mark) and the caller-ID name.

#include <QString>

namespace qvr {

class TPhoneBook;

// The caller as the list's Caller column shows it: the phone book's name
// for the number, else the caller-ID name.
QString CallerOfComment(const TPhoneBook& book, const QString& comment);

}  // namespace qvr
