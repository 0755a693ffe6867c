#pragma once
// The capability parser: asks the modem for its voice codings and line
// selections and turns the replies into Compressions.d, the section
// "Modem compressions" and the line-select keys of the profile.

#include "setup/CapabilityReplies.h"

namespace qvr {

class TfmModem;
class TQueryMemo;
class TSetupMessages;

class TfmParse {
public:
    TfmParse(TfmModem& modem, TQueryMemo& memo, TSetupMessages& messages);

    // Rebuilds Compressions.d and "Modem compressions" from the reply to
    // "at+vsm=?". With `display` false the modem is asked and the reply
    // replaces the memo; with `display` true the memo as it stands is parsed
    // again and every coding found is told as a message. False, after an
    // error message, when no line is a usable coding (without `display` the
    // profile's coding then becomes "at+vsm=none"). Raises EFileInOutError
    // when Compressions.d cannot be written.
    bool ReadModemCodings(bool display);

    // Asks for the line selections (kept in the memo for display only) and
    // stores the profile's line-select command with "ok" as its reply.
    bool ReadLineSelection();

    TVsmLineParser Parser;  // the record being built

private:
    TfmModem& modem_;
    TQueryMemo& memo_;
    TSetupMessages& messages_;
};

}  // namespace qvr
