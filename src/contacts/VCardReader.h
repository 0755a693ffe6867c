#pragma once
// vCard files (versions 2.1, 3.0 and 4.0): the name (FN, else built from N)
// and every TEL of each card. Folded lines are unfolded; quoted-printable
// values (2.1) are decoded, soft line breaks included; text is UTF-8 unless
// a CHARSET says Latin-1, and a value that is not valid UTF-8 is read as
// Latin-1 (old phones wrote 8-bit names without saying so).
// Cards without a number are skipped: there is nothing to know a caller by.

#include "contacts/ContactCard.h"

#include <QByteArray>
#include <QList>

namespace qvr {

// Raises EContactFileError when the data holds no card, or a card that
// is not closed (a cut file).
QList<TContactCard> ReadVCards(const QByteArray& data);

}  // namespace qvr
