// Apply of the post-processing dialogs on a 60-minute recording (28.8 MB of
// playback PCM), without the dialogs' event processing. Goals on the
// reference machine: volume under 100 ms, voice equaliser under 300 ms.

#include "postprocess/VoiceEqualiser.h"
#include "postprocess/VolumeLevel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

using namespace qvr;

namespace {

constexpr std::size_t kHour = 3600 * 8000;

// Speech-like PCM: phrases of a few seconds at changing loudness, with
// pauses between them, so the equaliser finds many runs to measure and raise.
const std::vector<std::uint8_t>& Hour()
{
    static const std::vector<std::uint8_t> pcm = [] {
        std::vector<std::uint8_t> out(kHour);
        for (std::size_t i = 0; i < kHour; ++i) {
            const double t = double(i) / 8000;
            const std::size_t phrase = i / 24000;  // 3 s: 2.4 s of speech, then a pause
            const bool pause = i % 24000 >= 19200;
            const double loudness = 8 + 40 * ((phrase * 7919) % 11) / 10.0;
            const double v = pause ? 0 : loudness * std::sin(2 * std::numbers::pi * 190 * t) *
                                             (0.5 + 0.5 * std::abs(std::sin(2 * std::numbers::pi * 3 * t)));
            out[i] = static_cast<std::uint8_t>(std::clamp(127 + std::lround(v), 0L, 255L));
        }
        return out;
    }();
    return pcm;
}

void BM_ApplyVolumeOnAnHour(benchmark::State& state)
{
    std::vector<std::uint8_t> pcm = Hour();
    for (auto _ : state) {
        ApplyVolume(pcm, 40, [](int percent) { benchmark::DoNotOptimize(percent); });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kHour));
}
BENCHMARK(BM_ApplyVolumeOnAnHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EqualiseVoiceOnAnHour(benchmark::State& state)
{
    std::size_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::uint8_t> pcm = Hour();  // each Apply on the recording as loaded
        state.ResumeTiming();
        const TEqualisation e = EqualiseVoice(pcm, [](int percent) { benchmark::DoNotOptimize(percent); });
        runs = e.Runs.size();
        benchmark::ClobberMemory();
    }
    state.counters["runs"] = double(runs);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kHour));
}
BENCHMARK(BM_EqualiseVoiceOnAnHour)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
