/*
 * Implements G.711 A-law by formula: Expand turns a code into a 16-bit sample and Compress a
 * sample into a code. A TG711Tables built from the two at compile time serves Decode and the
 * whole-buffer conversions.
 */
#include "audio/codecs/ALaw.h"

#include "audio/codecs/G711Tables.h"

namespace qvr::codec::alaw {

namespace {

constexpr std::int16_t Expand(int code)
{
    // Example: code 0xD5 gives a = 0x80, segment 0 and t = 8, and the set top bit makes it +8;
    // code 0x55 gives -8.
    const int a = (code ^ 0x55) & 0xFF;
    int t = (a & 0x0F) << 4;
    const int segment = (a & 0x70) >> 4;
    if (segment == 0) {
        t += 8;
    } else {
        t = (t + 0x108) << (segment - 1);
    }
    return static_cast<std::int16_t>((a & 0x80) ? t : -t);
}

constexpr std::uint8_t Compress(int sample)
{
    int v = sample >> 3;  // 13 significant bits
    int mask = 0xD5;
    if (v < 0) {
        mask = 0x55;
        // The minus one keeps negative magnitudes within 4095; e.g. sample -8 gives v = -1, then
        // 0, so the code is 0x55.
        v = -v - 1;
    }
    int segment = 0;
    while (segment < 8 && v >= (0x20 << segment)) ++segment;
    // Only input beyond the 16-bit range gets here; it saturates at the largest-magnitude code.
    if (segment >= 8) return static_cast<std::uint8_t>(0x7F ^ mask);
    int code = segment << 4;
    code |= (segment < 2 ? (v >> 1) : (v >> segment)) & 0x0F;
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

}  // namespace qvr::codec::alaw
