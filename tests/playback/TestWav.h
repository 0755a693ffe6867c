#pragma once
// Recordings for the playback tests: speech-like playback PCM, written as
// WAV files in any coding the codec layer encodes.

#include "audio/AudioConvertor.h"
#include "audio/RiffAudioWriter.h"
#include "audio/WaveFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvr::test {

// 8 kHz 8-bit unsigned: a gliding voice with syllables, never silent for
// long, so any stretch of it is recognisable.
inline QByteArray VoicePcm(int samples)
{
    QByteArray out(samples, 0);
    for (int i = 0; i < samples; ++i) {
        const double t = i / 8000.0;
        const double envelope = 0.35 + 0.65 * std::abs(std::sin(2 * std::numbers::pi * 2.3 * t));
        const double v = 55 * envelope *
                         (std::sin(2 * std::numbers::pi * (180 + 40 * std::sin(t * 1.7)) * t) +
                          0.35 * std::sin(2 * std::numbers::pi * 650 * t + std::sin(t * 3)));
        out[i] = static_cast<char>(std::clamp(128 + std::lround(v), 1L, 255L));
    }
    return out;
}

// Writes `pcm` (playback PCM) to `file` in `format`; false when the file
// cannot be written.
inline bool WriteWav(const QString& file, const TdeWaveFormat& format, const QByteArray& pcm)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    TdeRIFFAudioWriter writer(f);
    writer.SetFormat(format);
    TdeAudioConvertor convert;
    convert.SetFormatIn(PlaybackPcmBlock());
    convert.SetFormatOut(format);
    convert.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> a) { writer.Write(a); };
    convert.Open();
    convert.Convert(pcm.constData(), static_cast<int>(pcm.size()));
    convert.Flush();
    convert.Close();
    return true;
}

}  // namespace qvr::test
