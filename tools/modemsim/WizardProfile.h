#pragma once
// The modem profile that Quorvel's initialisation wizard stores for a modem of
// a given personality, written without the wizard: the simulator runs the
// wizard's dialogue on its own command interpreter (identity queries, voice
// check, each command tested, the coding, gain and volume replies) and writes
// what the wizard writes into a program folder. The demo and the tests start
// Quorvel on such a folder.

#include "Personality.h"

#include "profile/CompressionRec.h"

#include <QString>

#include <vector>

namespace qvr::modemsim {

struct TWrittenProfile {
    bool voice = false;                     // the modem passed the voice check
    std::vector<TCompressionRec> codings;   // the rows of Compressions.d
    int chosenRow = -1;                     // Params/Compression; -1 when no coding
    QString modemFormat;                    // "Modem compression"/Desc; empty when none matched
};

// Writes into the program folder `home` (created when missing):
// - qvr.ini: the Modem section afresh (identity, port, every command or
//   "none", gain and volume ranges, line selection, the chosen coding's
//   at+vsm command), the Params keys the wizard writes, "Modem compressions",
//   "Modem compression" (Desc and Bin of the voice format block) and
//   [Ports] COM<port>=<device>; other sections and keys are kept;
// - Compressions.d: one record per coding the personality streams.
// Throws std::runtime_error when a file cannot be written.
TWrittenProfile WriteWizardProfile(const TPersonality& personality, const QString& home, int port,
                                   const QString& device);

}  // namespace qvr::modemsim
