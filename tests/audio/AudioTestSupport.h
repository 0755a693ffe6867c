#pragma once
// Helpers the audio tests share: converting whole buffers, WAV files in
// memory, and running sox.

#include "audio/WaveFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qvr::test {

// Everything `input` becomes through a converter fed in pieces of `piece`
// bytes (0: one piece).
std::vector<std::uint8_t> ConvertAll(const TdeWaveFormat& in, const TdeWaveFormat& out,
                                     const std::vector<std::uint8_t>& input, std::size_t piece = 0);

// A WAV file as the writer makes it.
QByteArray WavBytes(const TdeWaveFormat& format, const std::vector<std::uint8_t>& audio);

// A mu-law or A-law block (tag 7 or 6).
TdeWaveFormat G711(std::uint16_t tag, std::uint32_t rate, int channels);

bool HaveSox();
// Runs sox with `arguments`; true on exit code 0. Standard output in `out`.
bool Sox(const QStringList& arguments, QByteArray* out = nullptr, QString* errors = nullptr);
// One line of `soxi -<option>` for a file.
QString SoxInfo(const QString& option, const QString& file);

std::vector<std::uint8_t> ReadFileBytes(const QString& file);
std::vector<std::uint8_t> Bytes(const QByteArray& bytes);

// Signal-to-noise ratio of `got` against `want`, both 8-bit unsigned PCM,
// over their common length, in decibels (99 when they are equal).
double SnrDb(const QByteArray& want, const QByteArray& got);

}  // namespace qvr::test
