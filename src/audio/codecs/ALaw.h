#pragma once
// G.711 A-law: 8-bit logarithmic codes, 13-bit linear range placed in the
// top of a 16-bit sample (the classic expansion: -32256 to 32256).

#include <cstdint>
#include <span>

namespace qvr::codec::alaw {

std::int16_t Decode(std::uint8_t code);
std::uint8_t Encode(int sample);  // a 16-bit sample

// Whole buffers, straight to or from PCM of `bits` 8 or 16.
void DecodeToPcm(std::span<const std::uint8_t> codes, int bits, std::uint8_t* dst);
void EncodeFromPcm(const std::uint8_t* src, int bits, std::span<std::uint8_t> codes);

}  // namespace qvr::codec::alaw
