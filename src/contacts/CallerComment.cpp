/*
 * The phone book's name for the comment's number wins; a comment without a number, or with a
 * number the book does not know, shows the caller-ID name.
 */
#include "contacts/CallerComment.h"

#include "contacts/PhoneBook.h"
#include "library/catalogue/CallerText.h"

namespace qvr {

QString CallerOfComment(const TPhoneBook& book, const QString& comment)
{
    const TCallerParts caller = SplitCallerText(comment);
    if (!caller.Number.isEmpty()) {
        const QString name = book.NameOf(caller.Number);
        if (!name.isEmpty()) return name;
    }
    return caller.Name;
}

}  // namespace qvr
