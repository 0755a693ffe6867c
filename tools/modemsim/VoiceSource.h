#pragma once
// What the line sounds like while the modem receives voice: a program of
// segments (a WAV clip, silence, a steady tone, busy or dial tone, noise, a
// DLE event), played one after the other. Written as text, for example
//   wav:hello.wav,silence@2s,dle:b,busy
// A segment lasts its "@duration", a clip its own length when it has none,
// and the last segment without a duration goes on for ever. After a program
// whose segments all end, the line is silent.

#include <QString>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace qvr::modemsim {

struct TVoiceSegment {
    enum class Kind { Silence, Tone, Noise, Wav, Event };
    Kind kind = Kind::Silence;
    double durationSec = -1;       // < 0: unbounded (a clip: its length)
    std::vector<double> freqsHz;   // Tone: one or two frequencies
    double onSec = 0, offSec = 0;  // Tone: cadence; 0 = steady
    double level = 0.25;           // Tone, Noise: peak as a fraction of full scale
    QString wavPath;               // Wav
    char event = 0;                // Event: the letter sent after DLE
};

using TVoiceProgram = std::vector<TVoiceSegment>;

// "20s", "500ms", "1.5", "2m" in seconds; nullopt when not a duration.
std::optional<double> ParseDuration(const QString& text);

// Parses the text form. Relative clip paths are taken from `baseDir`; the
// clip files are checked when the program is played, not here. Throws
// std::invalid_argument with a message naming the bad segment.
TVoiceProgram ParseVoiceProgram(const QString& text, const QString& baseDir = QString());

// Reads a PCM WAV file (8 or 16 bits, any rate, mono or stereo) as mono
// 16-bit samples at `rate`, converted by linear interpolation. Throws
// std::runtime_error when the file cannot be read or is not such a file.
std::vector<std::int16_t> ReadWavAsMono16(const QString& path, int rate);

// Produces the samples of a program at one sample rate.
class TVoiceSource {
public:
    TVoiceSource(TVoiceProgram program, int rate);

    struct TPiece {
        std::vector<std::int16_t> samples;
        char event = 0;  // set instead of samples: a DLE event at this point
    };
    // The next piece: up to `maxSamples` samples of one segment, or one event.
    TPiece Next(int maxSamples);

private:
    void EnterSegment();
    std::int16_t Sample(const TVoiceSegment& seg, std::int64_t n);

    TVoiceProgram program_;
    int rate_;
    std::size_t index_ = 0;
    std::int64_t pos_ = 0;        // samples played of the current segment
    std::int64_t length_ = -1;    // samples in the current segment, -1: unbounded
    std::vector<std::int16_t> clip_;
    std::mt19937 noise_{20240504};
};

}  // namespace qvr::modemsim
