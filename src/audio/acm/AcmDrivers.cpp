/*
 * Shared pieces of the codec layer: the little-endian reading and writing of format blocks, the
 * installed driver list, the texts and PCM shapes the drivers share, and the whole-block copy
 * stream. TFormatFields::Read and Write both go through the Get and Put helpers. Write sizes its
 * output by Size(), so a written block has ExtraSize 2 for IMA ADPCM and 0 for every other tag,
 * whatever the field held. Re-reading a written block therefore gives a normalised form that
 * compares equal to the drivers' own formats.
 */
#include "audio/acm/AcmDriver.h"

#include <algorithm>
#include <cstring>

namespace qvr::acm {

namespace {

std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at)
{
    // Low byte first; the caller keeps `at + 1` inside `b` (Read checks the block size before each
    // read).
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at)
{
    // Two 16-bit halves, the low half at `at`.
    return static_cast<std::uint32_t>(Get16(b, at)) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}

void Put16(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// 44100 as "44,100".
std::string Thousands(std::uint32_t v)
{
    const std::string digits = std::to_string(v);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: "44100" has
        // 5 digits, so only index 2 qualifies, giving "44,100"; "8000" gives "8,000".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

class TCopyStream final : public TCodecStream {
public:
    explicit TCopyStream(std::size_t block) : block_(block) {}

    // Rounds down to whole blocks: with 4-byte blocks, 10 bytes give 8.
    std::size_t DestinationSize(std::size_t srcBytes) const override { return srcBytes / block_ * block_; }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        // Only whole blocks that fit both buffers are copied, so Used always equals Produced and a
        // partial tail block is left for a later call.
        const std::size_t n = std::min(src.size(), dst.size()) / block_ * block_;
        std::memcpy(dst.data(), src.data(), n);
        return {n, n};
    }

private:
    std::size_t block_;
};

}  // namespace

TFormatFields TFormatFields::Read(std::span<const std::uint8_t> block)
{
    TFormatFields f;
    // A short block returns all-zero fields, Tag 0 included.
    if (block.size() < 16) return f;
    f.Tag = Get16(block, 0);
    f.Channels = Get16(block, 2);
    f.SamplesPerSec = Get32(block, 4);
    f.AvgBytesPerSec = Get32(block, 8);
    f.BlockAlign = Get16(block, 12);
    f.BitsPerSample = Get16(block, 14);
    if (block.size() >= 18) f.ExtraSize = Get16(block, 16);
    // SamplesPerBlock is read only when the block declares at least 2 extra bytes and really has
    // 20 bytes.
    if (f.ExtraSize >= 2 && block.size() >= 20) f.SamplesPerBlock = Get16(block, 18);
    return f;
}

std::size_t TFormatFields::Size() const
{
    return Tag == TagImaAdpcm ? 20 : 18;
}

bool TFormatFields::Write(std::span<std::uint8_t> block) const
{
    if (block.size() < Size()) return false;
    // The whole span is zeroed first, so bytes past Size() end up zero in the caller's buffer.
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    Put16(block, 0, Tag);
    Put16(block, 2, Channels);
    Put32(block, 4, SamplesPerSec);
    Put32(block, 8, AvgBytesPerSec);
    Put16(block, 12, BlockAlign);
    Put16(block, 14, BitsPerSample);
    // ExtraSize comes from Size(), not from the field: 2 for IMA ADPCM, 0 otherwise.
    Put16(block, 16, Size() - 18);
    if (Tag == TagImaAdpcm) Put16(block, 18, SamplesPerBlock);
    return true;
}

std::span<const TAcmDriver* const> AcmDrivers()
{
    // Built once on first call; this order decides the order in which the layer sees the drivers.
    static const TAcmDriver* const drivers[] = {&PcmDriver(), &ImaAdpcmDriver(), &MuLawDriver(), &ALawDriver()};
    return drivers;
}

bool ValidRateAndChannels(const TFormatFields& f)
{
    return f.Channels >= 1 && f.Channels <= 2 && f.SamplesPerSec >= 4000 && f.SamplesPerSec <= 48000;
}

std::string RateBitsChannelsText(const TFormatFields& f)
{
    return Thousands(f.SamplesPerSec) + " Hz, " + std::to_string(f.BitsPerSample) + " Bit, " +
           (f.Channels == 1 ? "Mono" : "Stereo");
}

TFormatFields PcmFormat(std::uint32_t rate, int bits, int channels)
{
    TFormatFields f;
    f.Tag = TagPcm;
    f.Channels = static_cast<std::uint16_t>(channels);
    f.SamplesPerSec = rate;
    // For example, 16-bit stereo at 44100 Hz gives BlockAlign 4 and AvgBytesPerSec 176400.
    f.BlockAlign = static_cast<std::uint16_t>(bits / 8 * channels);
    f.AvgBytesPerSec = rate * f.BlockAlign;
    f.BitsPerSample = static_cast<std::uint16_t>(bits);
    return f;
}

bool IsPcm(const TFormatFields& f)
{
    // AvgBytesPerSec is not checked; BlockAlign must match bits and channels exactly, so 16-bit
    // stereo needs 4.
    return f.Tag == TagPcm && ValidRateAndChannels(f) && (f.BitsPerSample == 8 || f.BitsPerSample == 16) &&
           f.BlockAlign == f.BitsPerSample / 8 * f.Channels;
}

std::unique_ptr<TCodecStream> OpenCopyStream(std::size_t blockBytes)
{
    return std::make_unique<TCopyStream>(blockBytes);
}

}  // namespace qvr::acm
