/*
 * Maps voice codings to names and bit sizes through one table, and turns 16-bit linear samples
 * into the byte stream of a chosen coding. TVoiceEncoder::Encode walks the samples once and
 * switches on coding_ for each one. The G.711 helpers keep no state. IMA ADPCM carries predicted_
 * and stepIndex_ from sample to sample and packs two nibbles per byte; an odd nibble waits in
 * lowNibble_ until the next sample, even across Encode calls. One encoder should therefore be fed
 * one stream, in order.
 */
#include "VoiceCoding.h"

#include <algorithm>
#include <array>

namespace qvr::modemsim {

namespace {

// All three lookups scan this table. A coding missing from it gets an empty name and 8 bits.
struct TCodingName {
    TVoiceCoding coding;
    const char* name;
    int bits;
};

constexpr std::array<TCodingName, 6> CodingNames{{
    {TVoiceCoding::Unsigned8, "u8", 8},
    {TVoiceCoding::Signed8, "s8", 8},
    {TVoiceCoding::Linear16, "s16", 16},
    {TVoiceCoding::ULaw, "ulaw", 8},
    {TVoiceCoding::ALaw, "alaw", 8},
    {TVoiceCoding::ImaAdpcm4, "ima4", 4},
}};

// Indexed by stepIndex_, which ImaNibble clamps to 0..88, so the array size must stay 89.
constexpr std::array<int, 89> ImaSteps{
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the nibble's three magnitude bits; the sign bit is masked off before lookup.
constexpr std::array<int, 8> ImaIndexShift{-1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

// Comparison ignores case ("ULAW" gives ULaw). An unknown name gives nullopt.
std::optional<TVoiceCoding> VoiceCodingFromName(const QString& name)
{
    for (const TCodingName& c : CodingNames) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.coding;
    }
    return std::nullopt;
}

QString VoiceCodingName(TVoiceCoding coding)
{
    for (const TCodingName& c : CodingNames) {
        if (c.coding == coding) return QLatin1String(c.name);
    }
    return {};
}

int BitsPerSample(TVoiceCoding coding)
{
    for (const TCodingName& c : CodingNames) {
        if (c.coding == coding) return c.bits;
    }
    return 8;
}

// G.711 mu-law: bias 0x84, segment from the highest set bit, all bits inverted.
std::uint8_t LinearToULaw(std::int16_t sample)
{
    // Worked example for sample 0: s = 0 + 132 = 132. The loop walks the mask down to exponent 0,
    // the mantissa is (132 >> 3) & 0x0F = 0, and inverting 0 gives 0xFF.
    constexpr int Bias = 0x84;
    constexpr int Clip = 32635;
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0;
    if (s < 0) s = -s;
    // Clipping at 32635 keeps s + Bias at or below 32767, so the highest set bit is never above
    // bit 14, where the mask starts.
    s = std::min(s, Clip) + Bias;
    int exponent = 7;
    for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
    const int mantissa = (s >> (exponent + 3)) & 0x0F;
    return std::uint8_t(~(sign | (exponent << 4) | mantissa));
}

// G.711 A-law: 13-bit magnitude, segment and mantissa, even bits inverted.
std::uint8_t LinearToALaw(std::int16_t sample)
{
    int s = sample >> 3;  // 13 significant bits
    int sign = 0x80;
    if (s < 0) {
        sign = 0;
        // Using -s - 1 maps -1 to magnitude 0 and -4096 (from -32768) to 4095, keeping the
        // magnitude in 13 bits.
        s = -s - 1;
    }
    std::uint8_t code;
    if (s < 32) {
        code = std::uint8_t(s >> 1);
    } else {
        int segment = 1;
        while (segment < 7 && s >= (32 << segment)) ++segment;
        code = std::uint8_t((segment << 4) | ((s >> segment) & 0x0F));
    }
    return std::uint8_t((code | sign) ^ 0x55);
}

std::uint8_t TVoiceEncoder::ImaNibble(std::int16_t sample)
{
    // Example with stepIndex_ 0 (step 7), predicted_ 0 and sample 20: diff 20 sets bit 4 (diff 13,
    // delta 7), bit 2 (diff 10, delta 10) and bit 1 (delta 11). The nibble is 7, predicted_
    // becomes 11 and stepIndex_ becomes 8.
    const int step = ImaSteps[std::size_t(stepIndex_)];
    int diff = sample - predicted_;
    std::uint8_t nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    // Quantise exactly as the decoder reconstructs: step/8 plus the parts.
    int delta = step >> 3;
    if (diff >= step) {
        nibble |= 4;
        diff -= step;
        delta += step;
    }
    if (diff >= step >> 1) {
        nibble |= 2;
        diff -= step >> 1;
        delta += step >> 1;
    }
    if (diff >= step >> 2) {
        nibble |= 1;
        delta += step >> 2;
    }
    // The prediction stays within int16 and the index within the step table, whatever the input.
    predicted_ = std::clamp(predicted_ + ((nibble & 8) ? -delta : delta), -32768, 32767);
    stepIndex_ = std::clamp(stepIndex_ + ImaIndexShift[nibble & 7], 0, 88);
    return nibble;
}

QByteArray TVoiceEncoder::Encode(std::span<const std::int16_t> samples)
{
    QByteArray out;
    // Reserves two bytes per sample, the most any coding (Linear16) produces.
    out.reserve(qsizetype(samples.size()) * 2);
    for (std::int16_t s : samples) {
        switch (coding_) {
        case TVoiceCoding::Unsigned8:
            // Shifting keeps the top byte and the offset makes it unsigned: -32768 gives 0 and
            // 32767 gives 255.
            out.append(char((s >> 8) + 128));
            break;
        case TVoiceCoding::Signed8:
            out.append(char(s >> 8));
            break;
        case TVoiceCoding::Linear16:
            // Low byte first, so Linear16 output is little-endian.
            out.append(char(s & 0xFF));
            out.append(char((s >> 8) & 0xFF));
            break;
        case TVoiceCoding::ULaw:
            out.append(char(LinearToULaw(s)));
            break;
        case TVoiceCoding::ALaw:
            out.append(char(LinearToALaw(s)));
            break;
        case TVoiceCoding::ImaAdpcm4: {
            const std::uint8_t nibble = ImaNibble(s);
            // The earlier sample takes the low nibble and the later one the high nibble of each
            // byte.
            if (lowNibble_) {
                out.append(char(*lowNibble_ | (nibble << 4)));
                lowNibble_.reset();
            } else {
                lowNibble_ = nibble;
            }
            break;
        }
        }
    }
    return out;
}

}  // namespace qvr::modemsim
