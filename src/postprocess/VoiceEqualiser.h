#pragma once
// The voice equaliser, over playback PCM (8 kHz, 8-bit unsigned, mono) in
// memory: quiet runs of speech are raised towards the average loudness of
// all speech in the recording; silence and speech at or above the average
// stay as they are.
//
// The recording is cut into windows of 200 samples (25 ms), numbered from 1.
// A window whose level (mean distance from 127) is at most 1.0 is silence,
// above it voice. A window is classified only once the sample after it
// exists, so a final window that ends with the data, and a final partial
// window, get no class. A single voice window between silences becomes
// silence and a single silence between voice becomes voice, in order from
// the start, each change seen by the next window. A run of speech starts
// with a voice window after a silent one and takes in the sample just after
// its last voice window; a run below the average voice level is multiplied
// by average / run level x 1.3.

#include "postprocess/SampleScale.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvr {

constexpr std::size_t kEqualiserWindow = 200;
constexpr float kSilenceLevel = 1.0f;
constexpr double kBoostFactor = 1.3;

// The mean of |x - 127| over `values`: summed into a single-precision total,
// divided by the count, single-precision result. 0 for no values.
float MeanLevel(std::span<const double> values);
float MeanLevelBytes(std::span<const std::uint8_t> values);

// One run of speech that the equaliser found.
struct TVoiceRun {
    std::size_t First = 0;  // its first sample, the first of a voice window
    std::size_t Last = 0;   // its last sample: the first after its last voice window
    float Level = 0;        // MeanLevelBytes of First..Last, before any change
    float Gain = 0;         // the run's gain; 0 when the run was left as it was
};

// What an Apply found.
struct TEqualisation {
    std::size_t Windows = 0;       // windows classified
    std::size_t VoiceWindows = 0;  // of them voice, before smoothing
    float AverageVoiceLevel = 0;   // mean level of those windows; 0 when there are none
    std::string Classes;           // 'S' or 'V' per window after smoothing; element 0 unused
    std::vector<TVoiceRun> Runs;
};

// Smooths window classes in place (element 0 unused): for j = 1 to w - 1 in
// order, V S V makes j voice, then S V S makes it silence.
void SmoothWindowClasses(std::string& classes);

// Equalises `pcm` in place. `progress` is told round(i / n x 100) div 2
// after each window of the classification (i the sample after the window),
// then 50 + round(t / w x 100) div 2 before each search for a run (t the
// window the search stopped at, w the number of windows).
TEqualisation EqualiseVoice(std::span<std::uint8_t> pcm, const TApplyProgress& progress = {});

}  // namespace qvr
