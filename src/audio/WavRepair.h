#pragma once
// A recording cut off by a crash or a power loss: its header sizes are
// those of its last update (or zero), while the audio after them is on the
// disk. Repair brings the sizes up to the whole blocks the file holds.

#include "audio/WaveFormat.h"

#include <QString>

#include <cstdint>

namespace qvr {

struct TWavRepair {
    bool Valid = false;         // a RIFF/WAVE file with a fmt and a data chunk
    bool Changed = false;       // the sizes were rewritten
    std::int64_t AudioBytes = 0;  // audio in whole blocks, after repair
    TdeWaveFormat Format;
};

// Reads the header of `path` and, when the sizes fall short of the audio
// that follows (or overrun the file), rewrites them. Writes nothing to a
// file that is not a WAV file.
TWavRepair RepairWavSizes(const QString& path);

}  // namespace qvr
