#pragma once
// qvr --setup-modem [COMn]: modem discovery and the initialisation wizard
// without a window, for a recorder without a screen or a script. Messages go
// to standard error one line each, a summary to standard output.

#include "platform/AppFolder.h"

namespace qvr {

enum TSetupModemExit : int {
    smVoice = 0,       // the profile has voice features
    smNoVoice = 1,     // a modem was set up but has none (or could not be used)
    smNoModem = 2,     // no modem found (on the port asked for)
    smProgramRuns = 3  // a Quorvel of this user runs: nothing done
};

int RunSetupModem(int argc, char** argv, const TStartOptions& options);

}  // namespace qvr
