#pragma once

#include <cstdint>
#include <vector>

namespace qvr {

// 8-bit unsigned PCM samples on their way to the level display (128 is
// silence). Element 0 is not used; elements 1..n hold the samples.
using TDisp = std::vector<std::uint8_t>;

}  // namespace qvr
