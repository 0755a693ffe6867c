/*
 * Mu-law conversion: Expand and Compress map between 8-bit codes and 16-bit samples, a
 * compile-time table built from both serves Decode and the buffer functions, and Encode calls
 * Compress directly.
 */
#include "audio/codecs/MuLaw.h"

#include "audio/codecs/G711Tables.h"

namespace qvr::codec::mulaw {

namespace {

constexpr int kBias = 0x84;   // added before the segment search, in 16-bit units
constexpr int kClip = 8159;   // largest magnitude in 14-bit units

constexpr std::int16_t Expand(int code)
{
    const int u = ~code & 0xFF;
    int t = ((u & 0x0F) << 3) + kBias;
    t <<= (u & 0x70) >> 4;
    return static_cast<std::int16_t>((u & 0x80) ? (kBias - t) : (t - kBias));
}

// Example: 1000 becomes 250, plus 33 is 283, which is segment 3 with mantissa 1. That gives code
// 0x31, stored inverted as 0xCE, and Expand turns it back into 988.
constexpr std::uint8_t Compress(int sample)
{
    int v = sample >> 2;  // 14 significant bits
    int mask = 0xFF;
    if (v < 0) {
        v = -v;
        mask = 0x7F;
    }
    if (v > kClip) v = kClip;
    v += kBias >> 2;
    int segment = 0;
    while (segment < 8 && v >= (0x40 << segment)) ++segment;
    // Magnitudes from 8159 up reach 8192 after the bias and run past segment 7. They get the top
    // code, which expands to 32124 or -32124.
    if (segment >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    const int code = (segment << 4) | ((v >> (segment + 1)) & 0x0F);
    return static_cast<std::uint8_t>(code ^ mask);
}

constexpr TG711Tables kTables = TG711Tables::Build(&Expand, &Compress);

}  // namespace

std::int16_t Decode(std::uint8_t code)
{
    return kTables.ToS16[code];
}

std::uint8_t Encode(int sample)
{
    return Compress(sample);
}

void DecodeToPcm(std::span<const std::uint8_t> codes, int bits, std::uint8_t* dst)
{
    kTables.DecodeToPcm(codes, bits, dst);
}

void EncodeFromPcm(const std::uint8_t* src, int bits, std::span<std::uint8_t> codes)
{
    kTables.EncodeFromPcm(src, bits, codes);
}

}  // namespace qvr::codec::mulaw
