#include "audio/AudioStream.h"

#include "audio/AcmErrors.h"

namespace qvr {

TdeAbstractAudioWriter::TdeAbstractAudioWriter(QIODevice& stream)
    : TdeAbstractAudioStream(stream), startOffset_(stream.pos())
{
}

void TdeAbstractAudioWriter::Write(const void* buffer, int size)
{
    if (size <= 0) return;
    Write({static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(size)});
}

void TdeAbstractAudioWriter::Write(std::span<const std::uint8_t> audio)
{
    if (audio.empty()) return;
    if (written_ + static_cast<std::int64_t>(audio.size()) > MaxAudioBytes()) {
        throw EACMAudioWriteError(QStringLiteral("The audio file has reached the largest size its format allows."));
    }
    const bool first = !headerWritten_;
    if (first) {
        WriteHeader();
        headerWritten_ = true;
    }
    const std::int64_t took = WriteAudio(audio);
    if (took > 0) written_ += took;
    if (first) FirstDataWritten();
    if (took != static_cast<std::int64_t>(audio.size())) {
        throw EACMAudioWriteError(QStringLiteral("Error writing the audio file: %1").arg(Stream().errorString()));
    }
}

std::int64_t TdeAbstractAudioWriter::WriteAudio(std::span<const std::uint8_t> audio)
{
    return Stream().write(reinterpret_cast<const char*>(audio.data()), static_cast<qint64>(audio.size()));
}

}  // namespace qvr
