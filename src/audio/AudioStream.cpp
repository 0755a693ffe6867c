/*
 * Holds the writer's common path. Write checks the size limit, writes the header before the first
 * audio and appends through WriteAudio. Complete makes sure a header exists before UpdateHeader
 * runs.
 */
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
    // The limit is checked before anything is written, so a refused piece leaves the file
    // unchanged.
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
    // FirstDataWritten runs even when this first write fell short, before the error is raised.
    if (first) FirstDataWritten();
    if (took != static_cast<std::int64_t>(audio.size())) {
        throw EACMAudioWriteError(QStringLiteral("Error writing the audio file: %1").arg(Stream().errorString()));
    }
}

void TdeAbstractAudioWriter::Complete()
{
    if (!headerWritten_) {
        WriteHeader();
        headerWritten_ = true;
    }
    UpdateHeader();
}

std::int64_t TdeAbstractAudioWriter::WriteAudio(std::span<const std::uint8_t> audio)
{
    // A file takes part of the bytes when its disk fills up: the rest is
    // offered again, so that the refusal comes with its reason.
    const auto* data = reinterpret_cast<const char*>(audio.data());
    const auto size = static_cast<qint64>(audio.size());
    qint64 took = 0;
    while (took < size) {
        const qint64 n = Stream().write(data + took, size - took);
        // A zero or negative result ends the loop. Example: of 4096 bytes the stream takes 1000
        // and then refuses, so 1000 is returned and Write raises with the stream's error text.
        if (n <= 0) break;
        took += n;
    }
    return took;
}

}  // namespace qvr
