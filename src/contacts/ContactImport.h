#pragma once
// Import of contacts files into the phone book: every file is read and
// understood before anything is written, and all of them go in in one
// transaction, so a bad file leaves the book as it was.

#include "contacts/ContactCard.h"
#include "contacts/PhoneBook.h"

#include <QStringList>

namespace qvr {

// The contacts of one file: a vCard when it holds "BEGIN:VCARD" (or is
// named .vcf), else CSV. Raises EContactFileError with the file's name and
// the reason.
QList<TContactCard> ReadContactFile(const QString& path);

// Raises EContactFileError (a file) or EPhoneBookError (the book's file).
TImportCount ImportContactFiles(TPhoneBook& book, const QStringList& paths);

// "Added 2 contacts and 1 number to the phone book"
QString ImportSummary(const TImportCount& added);

}  // namespace qvr
