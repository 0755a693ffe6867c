#pragma once
// WAV (RIFF/WAVE) files as the recorder writes them: "RIFF", "WAVE", a fmt
// chunk (16 bytes for PCM, 18 + extra bytes otherwise) and the data chunk,
// nothing else: no fact chunk, no pad byte. 44 bytes of header for PCM, 48
// for IMA ADPCM.

#include "audio/AudioStream.h"

namespace qvr {

class TdeRIFFAudioWriter : public TdeAbstractAudioWriter {
public:
    using TdeAbstractAudioWriter::TdeAbstractAudioWriter;
    // Brings the header up to date when audio was written; the stream stays
    // open.
    ~TdeRIFFAudioWriter() override;

    // Writes the RIFF and data sizes for everything written so far and
    // hands the bytes to the operating system, so a recording cut off later
    // is a valid file up to this point. Call it regularly while recording.
    void UpdateHeader() override;

    // The fmt chunk size for a format.
    static std::uint32_t FmtSize(const TdeWaveFormat& format);

protected:
    void WriteHeader() override;
    std::int64_t MaxAudioBytes() const override;

private:
    std::int64_t dataHeaderPosition_ = 0;
};

// The writer that receives converted audio now: set by the recording
// control or by the saving of a processed recording, never both at once.
extern TdeRIFFAudioWriter* WavWriter;

}  // namespace qvr
