#pragma once
// G.711 mu-law: 8-bit logarithmic codes, 14-bit linear range placed in the
// top of a 16-bit sample (the classic expansion: -32124 to 32124).

#include <cstdint>
#include <span>

namespace qvr::codec::mulaw {

std::int16_t Decode(std::uint8_t code);
std::uint8_t Encode(int sample);  // a 16-bit sample

// Whole buffers, straight to or from PCM of `bits` 8 or 16 (per sample,
// channels untouched).
void DecodeToPcm(std::span<const std::uint8_t> codes, int bits, std::uint8_t* dst);
void EncodeFromPcm(const std::uint8_t* src, int bits, std::span<std::uint8_t> codes);

}  // namespace qvr::codec::mulaw
