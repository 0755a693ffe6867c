// PCM: 8-bit unsigned and 16-bit signed, one or two channels, 4000 to
// 48000 Hz, converted into each other; a change of rate goes through the
// band-limited resampler.

#include "audio/acm/AcmDriver.h"
#include "audio/codecs/Pcm.h"
#include "audio/codecs/Resampler.h"

#include <algorithm>

namespace qvr::acm {

// Each driver names its helpers alike; its own namespace keeps them apart
// where the library compiles several files as one.
namespace pcm {
namespace {

using codec::TPcmLayout;

TPcmLayout Layout(const TFormatFields& f)
{
    // Only bits and channels; the rate decides between the two stream kinds in OpenStream.
    return {f.BitsPerSample, f.Channels};
}

// Same rate: frame by frame.
class TFrameStream final : public TCodecStream {
public:
    TFrameStream(TPcmLayout in, TPcmLayout out) : in_(in), out_(out) {}

    std::size_t DestinationSize(std::size_t srcBytes) const override
    {
        // For example, 16-bit stereo (4 bytes a frame) to 8-bit mono (1 byte): 10 bytes make 2
        // frames and give 2 bytes.
        return srcBytes / static_cast<std::size_t>(in_.FrameBytes()) * static_cast<std::size_t>(out_.FrameBytes());
    }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        // Whole frames bounded by both buffers; the leftover bytes of a part frame stay for a
        // later call.
        const std::size_t frames = std::min(src.size() / static_cast<std::size_t>(in_.FrameBytes()),
                                            dst.size() / static_cast<std::size_t>(out_.FrameBytes()));
        codec::ConvertPcmFrames(in_, src.data(), out_, dst.data(), frames);
        return {frames * static_cast<std::size_t>(in_.FrameBytes()), frames * static_cast<std::size_t>(out_.FrameBytes())};
    }

private:
    TPcmLayout in_;
    TPcmLayout out_;
};

// Another rate: to float with the fewer channels, resample, back to PCM.
class TResampleStream final : public TCodecStream {
public:
    // Initialisers run in member declaration order. channels_ precedes resampler_ and the float
    // buffers, and resampler_ precedes outFloat_, which sizes itself from MaxOutput. Reordering
    // the members would use them before they are set.
    TResampleStream(const TFormatFields& src, const TFormatFields& dst)
        : in_(Layout(src)),
          out_(Layout(dst)),
          channels_(std::min(src.Channels, dst.Channels)),
          resampler_(static_cast<int>(src.SamplesPerSec), static_cast<int>(dst.SamplesPerSec), channels_),
          inFloat_(kChunk * static_cast<std::size_t>(channels_)),
          outFloat_(resampler_.MaxOutput(kChunk) * static_cast<std::size_t>(channels_))
    {
    }

    std::size_t DestinationSize(std::size_t srcBytes) const override
    {
        const std::size_t frames = srcBytes / static_cast<std::size_t>(in_.FrameBytes());
        // No whole frame gives 0 rather than MaxOutput(0).
        if (frames == 0) return 0;
        return resampler_.MaxOutput(frames) * static_cast<std::size_t>(out_.FrameBytes());
    }

    TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) override
    {
        const std::size_t inFrame = static_cast<std::size_t>(in_.FrameBytes());
        const std::size_t outFrame = static_cast<std::size_t>(out_.FrameBytes());
        const std::size_t frames = src.size() / inFrame;
        const std::size_t room = dst.size() / outFrame;
        // Output frames one pass can hold in outFloat_.
        const std::size_t outChunk = outFloat_.size() / static_cast<std::size_t>(channels_);
        TConverted done;
        std::size_t taken = 0;
        std::size_t made = 0;
        // Works in passes of up to kChunk frames. For example, 10000 frames take passes of 4096,
        // 4096 and 1808 while the destination has room.
        while (taken < frames && made < room) {
            const std::size_t n = std::min(kChunk, frames - taken);
            // Only channels_ channels, the fewer of the two sides, are converted to float.
            codec::PcmToFloat(in_, src.data() + taken * inFrame, n, channels_, inFloat_.data());
            // Each pass may produce no more than the float buffer holds or the destination still
            // has room for.
            const auto r = resampler_.Process(inFloat_.data(), n, outFloat_.data(), std::min(outChunk, room - made));
            codec::FloatToPcm(outFloat_.data(), r.Produced, channels_, out_, dst.data() + made * outFrame);
            taken += r.Consumed;
            made += r.Produced;
            if (r.Consumed < n) break;  // output room is full
        }
        done.Used = taken * inFrame;
        done.Produced = made * outFrame;
        return done;
    }

    std::size_t Drain(std::span<std::uint8_t> dst) override
    {
        const std::size_t outFrame = static_cast<std::size_t>(out_.FrameBytes());
        const std::size_t outChunk = outFloat_.size() / static_cast<std::size_t>(channels_);
        // Bounded by the float buffer and by the whole frames that fit `dst`.
        const std::size_t made = resampler_.Drain(outFloat_.data(), std::min(outChunk, dst.size() / outFrame));
        codec::FloatToPcm(outFloat_.data(), made, channels_, out_, dst.data());
        return made * outFrame;
    }

    // Only the resampler keeps state; the float buffers are scratch for each call.
    void Reset() override { resampler_.Reset(); }

private:
    static constexpr std::size_t kChunk = 4096;  // frames converted to float at a time

    TPcmLayout in_;
    TPcmLayout out_;
    int channels_;
    codec::TResampler resampler_;
    std::vector<float> inFloat_;
    std::vector<float> outFloat_;
};

bool Knows(const TFormatFields& f)
{
    return IsPcm(f);
}

std::vector<TFormatFields> StandardFormats()
{
    std::vector<TFormatFields> all;
    for (const std::uint32_t rate : kStandardRates) {
        for (const int bits : {8, 16}) {
            // Five rates, two widths and two channel counts: 20 formats, 8-bit before 16-bit at
            // each rate.
            for (const int channels : {1, 2}) all.push_back(PcmFormat(rate, bits, channels));
        }
    }
    return all;
}

std::string FormatText(const TFormatFields& f)
{
    return RateBitsChannelsText(f);
}

bool Suggest(const TFormatFields& src, std::uint16_t tag, TFormatFields& out)
{
    if (tag != TagPcm || !IsPcm(src)) return false;
    // Returns the source's own shape, rebuilt with consistent block and byte rate.
    out = PcmFormat(src.SamplesPerSec, src.BitsPerSample, src.Channels);
    return true;
}

std::unique_ptr<TCodecStream> OpenStream(const TFormatFields& src, const TFormatFields& dst)
{
    if (!IsPcm(src) || !IsPcm(dst)) return nullptr;
    // Equal rates use the frame stream even when both formats are identical; the copy stream is
    // not used here.
    if (src.SamplesPerSec == dst.SamplesPerSec) return std::make_unique<TFrameStream>(Layout(src), Layout(dst));
    return std::make_unique<TResampleStream>(src, dst);
}

}  // namespace
}  // namespace pcm

const TAcmDriver& PcmDriver()
{
    static const TAcmDriver driver{
        .ShortName = "PCM",
        .LongName = "PCM converter",
        .Features = "Converts 8- and 16-bit PCM between channel counts and sampling rates",
        .FormatTag = TagPcm,
        .TagName = "PCM",
        .MaxFormatSize = 18,
        .Knows = &pcm::Knows,
        .StandardFormats = &pcm::StandardFormats,
        .FormatText = &pcm::FormatText,
        .Suggest = &pcm::Suggest,
        .OpenStream = &pcm::OpenStream,
    };
    return driver;
}

}  // namespace qvr::acm
