#pragma once
// After the storage folder changed in the settings: the recordings of the
// earlier folder are offered a move to the new one. Those that stay (the
// user declined, a file failed) keep being found there: the earlier folder
// is remembered in qvr.ini for as long as it holds recordings.

#include <QString>

namespace qvr {

class TCatalogue;

// `from` and `to` end in "/". Asks "Move N recordings to the new folder?",
// moves with progress, and says which files stayed where and why.
void OfferToMoveRecordings(TCatalogue& catalogue, const QString& from, const QString& to);

}  // namespace qvr
