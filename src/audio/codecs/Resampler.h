#pragma once
// A band-limited streaming rate changer for float samples (libsoxr). It
// keeps a short filter history between calls; output lags input by that
// history, which a stream that is never flushed leaves unsaid at its end.

#include <cstddef>

struct soxr;

namespace qvr::codec {

class TResampler {
public:
    // Throws std::runtime_error when the library refuses the rates.
    TResampler(int inRate, int outRate, int channels);
    ~TResampler();
    TResampler(const TResampler&) = delete;
    TResampler& operator=(const TResampler&) = delete;

    struct TResult {
        std::size_t Consumed = 0;  // input frames taken
        std::size_t Produced = 0;  // output frames written
    };
    // Takes as many of `inFrames` interleaved frames as the output room
    // allows and writes what is ready.
    TResult Process(const float* in, std::size_t inFrames, float* out, std::size_t outFrames);
    // At the end of the input: what the filter still holds, as far as
    // `outFrames` allows; 0 once it is empty, and the resampler is then
    // ready for a new stream.
    std::size_t Drain(float* out, std::size_t outFrames);
    // Output frames that `inFrames` more input frames can bring at most.
    std::size_t MaxOutput(std::size_t inFrames) const;
    void Reset();

private:
    soxr* soxr_ = nullptr;
    int inRate_;
    int outRate_;
    int channels_;
};

}  // namespace qvr::codec
