/*
 * EqualiseVoice splits the PCM into windows and marks each one 'S' or 'V' by its mean distance
 * from 127, averaging the voice levels as it goes. SmoothWindowClasses then flips lone windows,
 * and each stretch from an S-to-V change to the next V-to-S change is measured as a run. A run
 * quieter than the voice average is scaled up. Progress runs from 0 to 50 in the first pass and
 * from 50 to 100 in the second.
 */
#include "postprocess/VoiceEqualiser.h"

#include <cmath>

namespace qvr {

namespace {

template <typename T>
float MeanOf(std::span<const T> values)
{
    if (values.empty()) return 0;
    float total = 0;
    for (const T x : values) total = static_cast<float>(total + std::abs(static_cast<double>(x) - kMidLevel));
    // Rounded once from double: the single-precision quotient of the two.
    return static_cast<float>(static_cast<double>(total) / static_cast<double>(values.size()));
}

}  // namespace

float MeanLevel(std::span<const double> values)
{
    return MeanOf(values);
}

float MeanLevelBytes(std::span<const std::uint8_t> values)
{
    return MeanOf(values);
}

void SmoothWindowClasses(std::string& classes)
{
    // Positions 1 to size-2 are visited left to right, each compared with its already updated left
    // neighbour. For "VSVSV", position 1 becomes V and then position 3 does, giving "VVVVV".
    const std::size_t w = classes.empty() ? 0 : classes.size() - 1;
    for (std::size_t j = 1; j + 1 <= w; ++j) {
        char& c = classes[j];
        const char before = classes[j - 1];
        const char after = classes[j + 1];
        if (before == 'V' && c == 'S' && after == 'V') c = 'V';
        if (before == 'S' && c == 'V' && after == 'S') c = 'S';
    }
}

TEqualisation EqualiseVoice(std::span<std::uint8_t> pcm, const TApplyProgress& progress)
{
    TEqualisation result;
    const std::size_t n = pcm.size();
    // classes[0] is a placeholder, and windows are numbered 1 to w. With a window of 100 and 250
    // samples, w is 2, and the samples from 200 on fall in no window.
    const std::size_t w = n == 0 ? 0 : (n - 1) / kEqualiserWindow;
    result.Windows = w;
    std::string& classes = result.Classes;
    classes.assign(w + 1, '\0');

    // Classification. The window's samples are bytes: their level, summed
    // below 2^24, is the same as over doubles.
    float voiceSum = 0;
    for (std::size_t k = 1; k <= w; ++k) {
        if (progress) progress(RoundedPercent(double(k * kEqualiserWindow), double(n)) / 2);
        const float level = MeanLevelBytes(pcm.subspan((k - 1) * kEqualiserWindow, kEqualiserWindow));
        if (level <= kSilenceLevel) {
            classes[k] = 'S';
        } else {
            classes[k] = 'V';
            ++result.VoiceWindows;
            voiceSum += level;
        }
    }
    if (result.VoiceWindows > 0)
        result.AverageVoiceLevel = static_cast<float>(double(voiceSum) / double(result.VoiceWindows));
    const float average = result.AverageVoiceLevel;

    SmoothWindowClasses(classes);

    // Equalising. The end test comes first: no class beyond window w is read.
    std::size_t t = 0;
    bool first = true;
    for (;;) {
        if (!first) ++t;
        first = false;
        while (t != w && !(classes[t] == 'S' && classes[t + 1] == 'V')) ++t;
        const std::size_t start = t * kEqualiserWindow;
        if (progress) progress(50 + (w == 0 ? 100 : RoundedPercent(double(t), double(w))) / 2);
        if (t == w) break;
        do ++t;
        while (t != w && !(classes[t] == 'V' && classes[t + 1] == 'S'));
        const std::size_t end = t * kEqualiserWindow;
        const std::span<std::uint8_t> run = pcm.subspan(start, end - start + 1);
        TVoiceRun found{.First = start, .Last = end, .Level = MeanLevelBytes(run)};
        // A run starts with a window above the silence level: its level is
        // never 0.
        if (found.Level < average && found.Level > 0) {
            // The run's distances from 127 are scaled by average over level times kBoostFactor; an
            // average of 20 over a level of 10 gives 2 times kBoostFactor.
            found.Gain = static_cast<float>(double(average) / double(found.Level) * kBoostFactor);
            ApplyTable(run, ScaleTable(found.Gain));
        }
        result.Runs.push_back(found);
        if (t == w) break;
    }
    return result;
}

}  // namespace qvr
