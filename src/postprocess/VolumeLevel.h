#pragma once
// The volume change of the volume-level dialog, over playback PCM (8 kHz,
// 8-bit unsigned, mono) in memory.

#include "postprocess/SampleScale.h"

#include <cstdint>
#include <span>

namespace qvr {

// The slider's range, in percent.
constexpr int kVolumeMinPercent = -50;
constexpr int kVolumeMaxPercent = 100;

// 1 + percent / 100, in double precision (0.5 to 2.0 on the slider).
double VolumeFactor(int percent);

// Multiplies every sample's distance from 127 by VolumeFactor(percent)
// (ScaleTable's rounding and clamping). Each time n div 100 samples have
// been counted (n the buffer's size), `progress` is told round(i / n x 100)
// before sample i is changed; a buffer of fewer than 100 samples reports
// nothing.
void ApplyVolume(std::span<std::uint8_t> pcm, int percent, const TApplyProgress& progress = {});

}  // namespace qvr
