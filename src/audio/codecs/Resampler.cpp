/*
 * Wraps a libsoxr stream that changes the rate of interleaved float frames. Process feeds input
 * for as long as there is output room, Drain empties the filter at the end and clears it, and
 * Reset drops everything held.
 */
#include "audio/codecs/Resampler.h"

#include <soxr.h>

#include <stdexcept>
#include <string>

namespace qvr::codec {

TResampler::TResampler(int inRate, int outRate, int channels)
    : inRate_(inRate), outRate_(outRate), channels_(channels)
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    // 16-bit precision is ample for 8- and 16-bit audio; one thread, as the
    // whole program runs on the user-interface thread.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(inRate, outRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
    if (error != nullptr || soxr_ == nullptr) {
        throw std::runtime_error(std::string("sample-rate converter: ") + (error ? error : "failed"));
    }
}

TResampler::~TResampler()
{
    soxr_delete(soxr_);
}

TResampler::TResult TResampler::Process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames)
{
    TResult r;
    // soxr may take or give less than offered, so the call repeats until the input or the output
    // room is used up. An error, or a call that makes no progress, ends the loop.
    while (r.Consumed < inFrames && r.Produced < outFrames) {
        std::size_t used = 0;
        std::size_t made = 0;
        if (soxr_process(soxr_, in + r.Consumed * static_cast<std::size_t>(channels_), inFrames - r.Consumed, &used,
                         out + r.Produced * static_cast<std::size_t>(channels_), outFrames - r.Produced, &made) != nullptr) {
            break;
        }
        r.Consumed += used;
        r.Produced += made;
        if (used == 0 && made == 0) break;
    }
    return r;
}

std::size_t TResampler::Drain(float* out, std::size_t outFrames)
{
    std::size_t made = 0;
    // A null input tells soxr the stream has ended. Once nothing more comes out, or on error, the
    // state is cleared for the next stream.
    if (soxr_process(soxr_, nullptr, 0, nullptr, out, outFrames, &made) != nullptr || made == 0) {
        soxr_clear(soxr_);
        return 0;
    }
    return made;
}

// Example: 8000 to 48000 Hz with 160 input frames gives 960, plus 16: 976.
std::size_t TResampler::MaxOutput(std::size_t inFrames) const
{
    // The rate ratio rounded up, plus a little for what the filter held.
    return (inFrames * static_cast<std::size_t>(outRate_) + static_cast<std::size_t>(inRate_) - 1) /
               static_cast<std::size_t>(inRate_) +
           16;
}

void TResampler::Reset()
{
    soxr_clear(soxr_);
}

}  // namespace qvr::codec
