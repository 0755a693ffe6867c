#pragma once
// The per-sample arithmetic both post-processing passes share: a sample's
// distance from the mid level 127 is multiplied by a factor, rounded to the
// nearest integer (halves to the even neighbour) and clamped to a byte.
// The result depends only on the byte and the factor, so a whole buffer
// runs through a 256-entry table built once per factor.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace qvr {

constexpr int kMidLevel = 127;

// Told how far an Apply has got, in percent, at the points where the dialogs
// show it and let the user interface run.
using TApplyProgress = std::function<void(int percent)>;

// part / whole x 100 rounded to the nearest integer, halves to even
// (whole > 0).
int RoundedPercent(double part, double whole);

// (b - 127) x factor, in double precision, rounded to nearest (halves to
// even), + 127, clamped to 0..255, for every byte value b.
std::array<std::uint8_t, 256> ScaleTable(double factor);

// Every byte of `pcm` replaced by its table entry.
void ApplyTable(std::span<std::uint8_t> pcm, const std::array<std::uint8_t, 256>& table);

}  // namespace qvr
