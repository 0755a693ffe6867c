#include "postprocess/VolumeLevel.h"

namespace qvr {

double VolumeFactor(int percent)
{
    const double g = percent / 100.0;
    return 1 + g;
}

void ApplyVolume(std::span<std::uint8_t> pcm, int percent, const TApplyProgress& progress)
{
    const auto table = ScaleTable(VolumeFactor(percent));
    const std::size_t n = pcm.size();
    const std::size_t every = n / 100;
    std::size_t done = 0;
    if (progress && every > 0) {
        // The count reaches n div 100 at sample i = every - 1, then every
        // `every` samples; the samples before i are changed by then.
        for (std::size_t i = every - 1; i < n; i += every) {
            ApplyTable(pcm.subspan(done, i - done), table);
            done = i;
            progress(RoundedPercent(static_cast<double>(i), static_cast<double>(n)));
        }
    }
    ApplyTable(pcm.subspan(done), table);
}

}  // namespace qvr
