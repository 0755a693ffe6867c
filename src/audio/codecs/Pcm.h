#pragma once
// Linear PCM as WAV files and the codec layer store it: 8-bit unsigned
// (silence 128) and 16-bit signed little-endian, one or two interleaved
// channels. Everything here works on plain buffers: no files, no Qt.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace qvr::codec {

// 8 bits to 16: the sample moves to the top byte.
constexpr std::int16_t U8ToS16(std::uint8_t u)
{
    return static_cast<std::int16_t>((u - 128) * 256);
}

// 16 bits to 8: nearest, halves up, clipped; floor(x / 256 + 0.5).
constexpr std::uint8_t S16ToU8(int x)
{
    int v = (x + 128) >> 8;
    if (v > 127) v = 127;
    return static_cast<std::uint8_t>(v + 128);
}

inline std::int16_t LoadS16(const std::uint8_t* p)
{
    std::int16_t v;
    std::memcpy(&v, p, 2);  // the buffers are little-endian like the host
    return v;
}

inline void StoreS16(std::uint8_t* p, int v)
{
    const auto s = static_cast<std::int16_t>(v);
    std::memcpy(p, &s, 2);
}

// The layout of one PCM frame.
struct TPcmLayout {
    int Bits = 8;      // 8 or 16
    int Channels = 1;  // 1 or 2

    constexpr int FrameBytes() const { return Bits / 8 * Channels; }
    constexpr bool operator==(const TPcmLayout&) const = default;
};

// Converts `frames` frames between layouts of the same rate. Two channels
// become one by their mean; one becomes two by copying.
void ConvertPcmFrames(TPcmLayout in, const std::uint8_t* src, TPcmLayout out, std::uint8_t* dst,
                      std::size_t frames);

// PCM frames to float samples of full scale 1.0 and `channels` channels
// (1 or 2, mixed down or copied as above), and back, nearest and clipped.
void PcmToFloat(TPcmLayout in, const std::uint8_t* src, std::size_t frames, int channels, float* dst);
void FloatToPcm(const float* src, std::size_t frames, int channels, TPcmLayout out, std::uint8_t* dst);

// 16-bit samples to the layout's sample size, in place order (channels
// already match): used by the decoders that produce 16-bit values.
void S16ToPcm(std::span<const std::int16_t> samples, int bits, std::uint8_t* dst);
// The layout's samples as 16-bit values (channels unchanged).
void PcmToS16(const std::uint8_t* src, int bits, std::span<std::int16_t> samples);

}  // namespace qvr::codec
