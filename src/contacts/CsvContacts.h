#pragma once
// Contacts from CSV: one contact a row, its name in the first field and a
// number in the second (further fields are more numbers; empty ones are
// left out). Fields follow RFC 4180 (quotes, "" inside quotes, line breaks
// inside quotes); ';' separates instead of ',' when the first row has a ';'
// and no ','. A first row whose second field holds no digit is a heading.
// UTF-8, with or without a byte-order mark.

#include "contacts/ContactCard.h"

#include <QByteArray>
#include <QList>

namespace qvr {

// Raises EContactFileError on a quote that is never closed, a row without
// a number, or text that is not UTF-8.
QList<TContactCard> ReadContactsCsv(const QByteArray& data);

}  // namespace qvr
