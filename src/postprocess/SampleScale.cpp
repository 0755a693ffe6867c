/*
 * Builds the byte-to-byte scaling table for a factor and runs a buffer through it.
 */
#include "postprocess/SampleScale.h"

#include <algorithm>
#include <cmath>

namespace qvr {

int RoundedPercent(double part, double whole)
{
    return static_cast<int>(std::nearbyint(part / whole * 100.0));
}

std::array<std::uint8_t, 256> ScaleTable(double factor)
{
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        // nearbyint rounds in the current mode: to nearest, halves to even.
        const double v = std::nearbyint(factor * static_cast<double>(b - kMidLevel)) + kMidLevel;
        table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    return table;
}

void ApplyTable(std::span<std::uint8_t> pcm, const std::array<std::uint8_t, 256>& table)
{
    for (std::uint8_t& b : pcm) b = table[b];
}

}  // namespace qvr
