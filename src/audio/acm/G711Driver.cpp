// G.711 mu-law (tag 7) and A-law (tag 6): one byte a sample, decoded to and
// encoded from 8- or 16-bit PCM of the same rate and channels.

#include "audio/acm/AcmDriver.h"
#include "audio/codecs/ALaw.h"
#include "audio/codecs/MuLaw.h"

#include <algorithm>

namespace qvr::acm {

namespace {

// Ties a tag to its decode and encode functions. The templates below take a reference to one of
// the constants and yield a separate Knows, Suggest and OpenStream for each coding.
struct TG711Coding {
    std::uint16_t Tag;
    void (*Decode)(std::span<const std::uint8_t> codes, int bits, std::uint8_t* dst);
    void (*Encode)(const std::uint8_t* src, int bits, std::span<std::uint8_t> codes);
};

// Namespace-scope constexpr objects, so their addresses can serve as template arguments and
// outlive every stream that refers to them.
constexpr TG711Coding kMuLaw{.Tag = TagMuLaw, .Decode = &codec::mulaw::DecodeToPcm, .Encode = &codec::mulaw::EncodeFromPcm};
constexpr TG711Coding kALaw{.Tag = TagALaw, .Decode = &codec::alaw::DecodeToPcm, .Encode = &codec::alaw::EncodeFromPcm};

// Both directions take whole frames, one code per channel: a stereo frame
// cut in two waits for its second half.
class TDecodeStream final : public TCodecStream {
public:
    TDecodeStream(const TG711Coding& coding, int bits, int channels)
        : coding_(coding), bytes_(static_cast<std::size_t>(bits / 8)), channels_(static_cast<std::size_t>(channels))
    {
    }

    std::size_t DestinationSize(std::size_t srcBytes) const override
    {
        // Rounds down to whole frames, then two or one output bytes per code. For example, 7
        // stereo bytes make 3 frames and 6 codes, which give 12 bytes at 16 bits.
        return srcBytes / channels_ * channels_ * bytes_;
    }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        // `n` counts codes in whole frames that fit both buffers. For example, with 7 source
        // bytes, stereo, 16 bits and a 10-byte destination: min(3, 10 / 4 = 2) * 2 = 4 codes, so
        // Used 4 and Produced 8.
        const std::size_t n = std::min(src.size() / channels_, dst.size() / (bytes_ * channels_)) * channels_;
        coding_.Decode(src.first(n), static_cast<int>(bytes_ * 8), dst.data());
        return {n, n * bytes_};
    }

private:
    // Refers to kMuLaw or kALaw, which have static storage.
    const TG711Coding& coding_;
    std::size_t bytes_;
    std::size_t channels_;
};

class TEncodeStream final : public TCodecStream {
public:
    TEncodeStream(const TG711Coding& coding, int bits, int channels)
        : coding_(coding), bytes_(static_cast<std::size_t>(bits / 8)), channels_(static_cast<std::size_t>(channels))
    {
    }

    std::size_t DestinationSize(std::size_t srcBytes) const override
    {
        // For example, 10 bytes of 16-bit stereo are 2 whole frames, giving 4 codes.
        return srcBytes / (bytes_ * channels_) * channels_;
    }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        // `n` counts codes in whole frames, bounded by the PCM frames available and the code bytes
        // that fit.
        const std::size_t n = std::min(src.size() / (bytes_ * channels_), dst.size() / channels_) * channels_;
        coding_.Encode(src.data(), static_cast<int>(bytes_ * 8), dst.first(n));
        return {n * bytes_, n};
    }

private:
    const TG711Coding& coding_;
    std::size_t bytes_;
    std::size_t channels_;
};

template <const TG711Coding& Coding>
bool Knows(const TFormatFields& f)
{
    // One byte a sample, so a frame is exactly as many bytes as there are channels.
    return f.Tag == Coding.Tag && ValidRateAndChannels(f) && f.BitsPerSample == 8 && f.BlockAlign == f.Channels;
}

template <const TG711Coding& Coding>
TFormatFields Format(std::uint32_t rate, int channels)
{
    TFormatFields f;
    f.Tag = Coding.Tag;
    f.Channels = static_cast<std::uint16_t>(channels);
    f.SamplesPerSec = rate;
    // For example, 8000 Hz stereo gives 16000 bytes a second and 2-byte blocks.
    f.AvgBytesPerSec = rate * static_cast<std::uint32_t>(channels);
    f.BlockAlign = static_cast<std::uint16_t>(channels);
    f.BitsPerSample = 8;
    return f;
}

template <const TG711Coding& Coding>
std::vector<TFormatFields> StandardFormats()
{
    std::vector<TFormatFields> all;
    for (const std::uint32_t rate : kStandardRates) {
        // Five rates, each mono then stereo: 10 formats in all.
        for (const int channels : {1, 2}) all.push_back(Format<Coding>(rate, channels));
    }
    return all;
}

std::string FormatText(const TFormatFields& f)
{
    return RateBitsChannelsText(f);
}

bool SamePcmShape(const TFormatFields& pcm, const TFormatFields& other)
{
    // Only `pcm` has to be valid PCM; `other` is compared by rate and channels, and its bits do
    // not matter.
    return IsPcm(pcm) && pcm.SamplesPerSec == other.SamplesPerSec && pcm.Channels == other.Channels;
}

template <const TG711Coding& Coding>
bool Suggest(const TFormatFields& src, std::uint16_t tag, TFormatFields& out)
{
    // Decoding always suggests 16-bit PCM, although streams also decode to 8-bit.
    if (Knows<Coding>(src) && tag == TagPcm) {
        out = PcmFormat(src.SamplesPerSec, 16, src.Channels);
        return true;
    }
    if (IsPcm(src) && tag == Coding.Tag) {
        out = Format<Coding>(src.SamplesPerSec, src.Channels);
        return true;
    }
    return false;
}

template <const TG711Coding& Coding>
std::unique_ptr<TCodecStream> OpenStream(const TFormatFields& src, const TFormatFields& dst)
{
    // Decoding is tried first, then encoding; the sample width always comes from the PCM side.
    if (Knows<Coding>(src) && SamePcmShape(dst, src))
        return std::make_unique<TDecodeStream>(Coding, dst.BitsPerSample, src.Channels);
    if (Knows<Coding>(dst) && SamePcmShape(src, dst))
        return std::make_unique<TEncodeStream>(Coding, src.BitsPerSample, dst.Channels);
    // The copy stream needs an exact match of every field, ExtraSize included.
    if (Knows<Coding>(src) && src == dst) return OpenCopyStream(src.BlockAlign);
    return nullptr;
}

}  // namespace

const TAcmDriver& MuLawDriver()
{
    // Both drivers share the one FormatText, since the tag does not change the text.
    static const TAcmDriver driver{
        .ShortName = "G.711 mu-law",
        .LongName = "G.711 mu-law codec",
        .Features = "Decodes and encodes G.711 mu-law from and to 8- and 16-bit PCM",
        .FormatTag = TagMuLaw,
        .TagName = "G.711 mu-law",
        .MaxFormatSize = 18,
        .Knows = &Knows<kMuLaw>,
        .StandardFormats = &StandardFormats<kMuLaw>,
        .FormatText = &FormatText,
        .Suggest = &Suggest<kMuLaw>,
        .OpenStream = &OpenStream<kMuLaw>,
    };
    return driver;
}

const TAcmDriver& ALawDriver()
{
    static const TAcmDriver driver{
        .ShortName = "G.711 A-law",
        .LongName = "G.711 A-law codec",
        .Features = "Decodes and encodes G.711 A-law from and to 8- and 16-bit PCM",
        .FormatTag = TagALaw,
        .TagName = "G.711 A-law",
        .MaxFormatSize = 18,
        .Knows = &Knows<kALaw>,
        .StandardFormats = &StandardFormats<kALaw>,
        .FormatText = &FormatText,
        .Suggest = &Suggest<kALaw>,
        .OpenStream = &OpenStream<kALaw>,
    };
    return driver;
}

}  // namespace qvr::acm
