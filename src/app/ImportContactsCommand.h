#pragma once
// qvr --import-contacts FILE...: vCard and CSV files into the phone book
// without a window. One line to standard output with what was added; a
// file that cannot be read is named on standard error with the reason, and
// then nothing is added.

#include "platform/AppFolder.h"

namespace qvr {

enum TImportContactsExit : int {
    icDone = 0,        // every file was read (whatever it added)
    icBookFailed = 1,  // the phone book's file could not be opened or written
    icBadFile = 2,     // a file could not be read: nothing added
};

int RunImportContacts(int argc, char** argv, const TStartOptions& options);

}  // namespace qvr
