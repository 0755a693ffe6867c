// IMA ADPCM (tag 0x11), 4 bits a sample, in two layouts: WAV blocks (any
// block size, mono or stereo; 256-byte blocks of 505 samples at 8000 Hz
// mono the usual one) and the headerless stream of voice modems. A modem
// stream is marked by a block of one byte holding two samples; it is only
// ever decoded, never written, because no WAV reader knows that layout.

#include "audio/acm/AcmDriver.h"
#include "audio/codecs/ImaAdpcm.h"

#include <algorithm>

namespace qvr::acm {

// Each driver names its helpers alike; its own namespace keeps them apart
// where the library compiles several files as one.
namespace adpcm {
namespace {

namespace ima = codec::ima;

bool IsModemStream(const TFormatFields& f)
{
    // One channel, 1-byte blocks and 2 samples a block: each byte holds two 4-bit samples with no
    // block header.
    return f.Channels == 1 && f.BlockAlign == 1 && f.ExtraSize >= 2 && f.SamplesPerBlock == 2;
}

bool IsWavBlocks(const TFormatFields& f)
{
    // The declared samples per block must equal what the codec computes for this block size and
    // channel count, so a mismatched header is rejected.
    return f.ExtraSize >= 2 && f.SamplesPerBlock != 0 &&
           f.SamplesPerBlock == ima::SamplesPerBlock(f.BlockAlign, f.Channels);
}

bool Knows(const TFormatFields& f)
{
    return f.Tag == TagImaAdpcm && ValidRateAndChannels(f) && f.BitsPerSample == 4 &&
           (IsWavBlocks(f) || IsModemStream(f));
}

// The block size the layer offers: 256 bytes a channel, more for high rates.
int StandardBlockAlign(std::uint32_t rate, int channels)
{
    // 256 bytes a channel times rate / 11025, but at least 1. For example, 8000 Hz mono gives 256,
    // 22050 Hz mono gives 512, and 44100 Hz stereo gives 2048.
    return 256 * channels * static_cast<int>(std::max<std::uint32_t>(1, rate / 11025));
}

TFormatFields WavFormat(std::uint32_t rate, int channels, int blockAlign)
{
    TFormatFields f;
    f.Tag = TagImaAdpcm;
    f.Channels = static_cast<std::uint16_t>(channels);
    f.SamplesPerSec = rate;
    f.BlockAlign = static_cast<std::uint16_t>(blockAlign);
    f.BitsPerSample = 4;
    f.ExtraSize = 2;
    f.SamplesPerBlock = static_cast<std::uint16_t>(ima::SamplesPerBlock(blockAlign, channels));
    // The product is taken in 64 bits and divided by the samples per block, rounding down.
    f.AvgBytesPerSec = static_cast<std::uint32_t>(static_cast<std::uint64_t>(rate) * blockAlign / f.SamplesPerBlock);
    return f;
}

std::vector<TFormatFields> StandardFormats()
{
    std::vector<TFormatFields> all;
    for (const std::uint32_t rate : kStandardRates) {
        // Five rates, each mono then stereo, all at the standard block size: 10 formats in all.
        for (const int channels : {1, 2}) all.push_back(WavFormat(rate, channels, StandardBlockAlign(rate, channels)));
    }
    return all;
}

std::string FormatText(const TFormatFields& f)
{
    std::string text = RateBitsChannelsText(f);
    if (IsModemStream(f)) {
        text += ", modem stream";
    } else if (f.BlockAlign != StandardBlockAlign(f.SamplesPerSec, f.Channels)) {
        text += ", " + std::to_string(f.BlockAlign) + "-byte blocks";
    }
    return text;
}

bool SamePcmShape(const TFormatFields& pcm, const TFormatFields& other)
{
    return IsPcm(pcm) && pcm.SamplesPerSec == other.SamplesPerSec && pcm.Channels == other.Channels;
}

bool Suggest(const TFormatFields& src, std::uint16_t tag, TFormatFields& out)
{
    // Decoding suggests 16-bit PCM for both layouts.
    if (Knows(src) && tag == TagPcm) {
        out = PcmFormat(src.SamplesPerSec, 16, src.Channels);
        return true;
    }
    if (IsPcm(src) && tag == TagImaAdpcm) {
        // Encoding suggests WAV blocks of the standard size, never a modem stream.
        out = WavFormat(src.SamplesPerSec, src.Channels, StandardBlockAlign(src.SamplesPerSec, src.Channels));
        return true;
    }
    return false;
}

class TBlockDecodeStream final : public TCodecStream {
public:
    TBlockDecodeStream(const TFormatFields& src, int bits)
        : blockAlign_(src.BlockAlign),
          channels_(src.Channels),
          outBlock_(static_cast<std::size_t>(src.SamplesPerBlock) * src.Channels * static_cast<std::size_t>(bits / 8)),
          bits_(bits)
    {
    }

    // Only whole source blocks count; each becomes outBlock_ bytes of PCM.
    std::size_t DestinationSize(std::size_t srcBytes) const override { return srcBytes / blockAlign_ * outBlock_; }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        // A trailing part block, or one whose output does not fit, is not consumed and waits for a
        // later call.
        const std::size_t blocks = std::min(src.size() / blockAlign_, dst.size() / outBlock_);
        const auto in = src.first(blocks * blockAlign_);
        // bits_ is 8 or 16, because the destination passed IsPcm. A 16-bit destination is written
        // through an int16_t view.
        if (bits_ == 8) {
            ima::DecodeBlocks(in, static_cast<int>(blockAlign_), channels_, dst.data());
        } else {
            ima::DecodeBlocks(in, static_cast<int>(blockAlign_), channels_, reinterpret_cast<std::int16_t*>(dst.data()));
        }
        return {in.size(), blocks * outBlock_};
    }

private:
    std::size_t blockAlign_;
    int channels_;
    std::size_t outBlock_;
    int bits_;
};

class TModemDecodeStream final : public TCodecStream {
public:
    explicit TModemDecodeStream(int bits) : bytes_(static_cast<std::size_t>(bits / 8)) {}

    std::size_t DestinationSize(std::size_t srcBytes) const override { return srcBytes * 2 * bytes_; }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        // Each source byte yields two samples. For example, a 10-byte 16-bit destination takes 10
        // / 4 = 2 bytes and produces 8.
        const std::size_t n = std::min(src.size(), dst.size() / (2 * bytes_));
        if (bytes_ == 1) {
            ima::DecodeStream(state_, src.first(n), dst.data());
        } else {
            ima::DecodeStream(state_, src.first(n), reinterpret_cast<std::int16_t*>(dst.data()));
        }
        return {n, n * 2 * bytes_};
    }

    // state_ is what the decoder keeps between calls, so input split across calls decodes as one
    // stream until Reset clears it.
    void Reset() override { state_ = {}; }

private:
    std::size_t bytes_;
    ima::TStreamState state_;
};

class TEncodeStream final : public TCodecStream {
public:
    // inBlock_ is the PCM bytes that fill one ADPCM block: samples per block times channels times
    // the PCM sample width.
    TEncodeStream(const TFormatFields& dst, int bits)
        : encoder_(dst.BlockAlign, dst.Channels),
          bits_(bits),
          inBlock_(static_cast<std::size_t>(dst.SamplesPerBlock) * dst.Channels * static_cast<std::size_t>(bits / 8))
    {
    }

    std::size_t DestinationSize(std::size_t srcBytes) const override
    {
        return srcBytes / inBlock_ * static_cast<std::size_t>(encoder_.BlockAlign());
    }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        // Whole PCM blocks only, bounded by the ADPCM blocks that fit the destination.
        const std::size_t blocks =
            std::min(src.size() / inBlock_, dst.size() / static_cast<std::size_t>(encoder_.BlockAlign()));
        encoder_.Encode(src.data(), bits_, blocks, dst.data());
        return {blocks * inBlock_, blocks * static_cast<std::size_t>(encoder_.BlockAlign())};
    }

    void Reset() override { encoder_.Reset(); }

private:
    ima::TBlockEncoder encoder_;
    int bits_;
    std::size_t inBlock_;
};

std::unique_ptr<TCodecStream> OpenStream(const TFormatFields& src, const TFormatFields& dst)
{
    // A modem stream is recognised before WAV blocks, so a format that passes as both decodes as a
    // modem stream.
    if (Knows(src) && SamePcmShape(dst, src)) {
        if (IsModemStream(src)) return std::make_unique<TModemDecodeStream>(dst.BitsPerSample);
        return std::make_unique<TBlockDecodeStream>(src, dst.BitsPerSample);
    }
    // IsWavBlocks keeps a format that passes only as a modem stream from ever being an encoding
    // target.
    if (Knows(dst) && IsWavBlocks(dst) && SamePcmShape(src, dst)) {
        return std::make_unique<TEncodeStream>(dst, src.BitsPerSample);
    }
    // Copying is likewise limited to WAV blocks.
    if (Knows(src) && IsWavBlocks(src) && src == dst) return OpenCopyStream(src.BlockAlign);
    return nullptr;
}

}  // namespace
}  // namespace adpcm

const TAcmDriver& ImaAdpcmDriver()
{
    // MaxFormatSize 20 matches TFormatFields::Size() for IMA ADPCM.
    static const TAcmDriver driver{
        .ShortName = "IMA ADPCM",
        .LongName = "IMA ADPCM codec",
        .Features = "Decodes and encodes IMA ADPCM in WAV blocks; decodes the headerless stream of voice modems",
        .FormatTag = TagImaAdpcm,
        .TagName = "IMA ADPCM",
        .MaxFormatSize = 20,
        .Knows = &adpcm::Knows,
        .StandardFormats = &adpcm::StandardFormats,
        .FormatText = &adpcm::FormatText,
        .Suggest = &adpcm::Suggest,
        .OpenStream = &adpcm::OpenStream,
    };
    return driver;
}

}  // namespace qvr::acm
