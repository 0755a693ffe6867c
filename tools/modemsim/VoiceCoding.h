#pragma once
// The voice codings the simulated modem sends after AT+VRX, and their
// encoders from 16-bit linear samples. Each encoder keeps its state between
// calls so a stream can be encoded piece by piece.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace qvr::modemsim {

enum class TVoiceCoding {
    Unsigned8,  // 8-bit linear, silence 0x80
    Signed8,    // 8-bit linear, two's complement, silence 0x00
    Linear16,   // 16-bit linear, little-endian
    ULaw,       // G.711 mu-law
    ALaw,       // G.711 A-law
    ImaAdpcm4,  // 4-bit IMA ADPCM, a plain nibble stream, first sample in the low nibble, no block headers
};

// Names used in profile files: u8, s8, s16, ulaw, alaw, ima4.
std::optional<TVoiceCoding> VoiceCodingFromName(const QString& name);
QString VoiceCodingName(TVoiceCoding coding);
int BitsPerSample(TVoiceCoding coding);

std::uint8_t LinearToULaw(std::int16_t sample);
std::uint8_t LinearToALaw(std::int16_t sample);

class TVoiceEncoder {
public:
    explicit TVoiceEncoder(TVoiceCoding coding) : coding_(coding) {}
    TVoiceCoding Coding() const { return coding_; }
    // Encodes the samples; with 4-bit coding an odd last sample waits for
    // the next call.
    QByteArray Encode(std::span<const std::int16_t> samples);

private:
    std::uint8_t ImaNibble(std::int16_t sample);

    TVoiceCoding coding_;
    int predicted_ = 0;  // IMA ADPCM state
    int stepIndex_ = 0;
    std::optional<std::uint8_t> lowNibble_;
};

}  // namespace qvr::modemsim
