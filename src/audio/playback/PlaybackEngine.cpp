/*
 * TfmAudio decodes an audio file into PCM in a caller-supplied stream, writes that PCM back out in
 * the file's coding, and previews it through a wave output. LoadPcm feeds the file's data segments
 * through pcmConverter1, whose callback appends to the stream. SavePcm runs pcmConverter1's
 * formats in reverse through Converter, whose callback feeds a RIFF writer. StartPlay primes the
 * output, and each played buffer is refilled from the stream until it is used up. Loading and
 * playing share pcm_.
 */
#include "audio/playback/PlaybackEngine.h"

#include "audio/AcmErrors.h"
#include "audio/RiffAudioReader.h"
#include "audio/RiffAudioWriter.h"
#include "platform/Errors.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace qvr {

TfmAudio* fmAudio = nullptr;

namespace {

constexpr std::uint8_t kSilence = 128;
constexpr qint64 kLoadPiece = 64 * 1024;

// Reads exactly `size` bytes; a stream that gives fewer has failed.
void ReadExactly(QIODevice& stream, std::uint8_t* buffer, qint64 size)
{
    qint64 got = 0;
    // QIODevice::read may return fewer bytes than asked, so the read loops; a zero or negative
    // return means end or error and aborts.
    while (got < size) {
        const qint64 n = stream.read(reinterpret_cast<char*>(buffer) + got, size - got);
        if (n <= 0) throw EACMAudioReadError(QStringLiteral("The PCM stream ended before its size."));
        got += n;
    }
}

}  // namespace

TfmAudio::TfmAudio(QObject* parent)
    : QObject(parent), pcmConverter1(this), pcmConverter2(this), Converter(this), AudioOut(this)
{
    pcmConverter1.SetFormatOut(PlaybackPcmBlock());
    pcmConverter1.SetRequestRealTime(false);
    pcmConverter1.OnAudioConverted = [this](TdeAudioConvertor& s, std::span<const std::uint8_t> a) {
        pcmConverter1AudioConverted(s, a);
    };
    pcmConverter2.SetFormatOut(PlaybackPcmBlock());
    Converter.OnAudioConverted = [this](TdeAudioConvertor& s, std::span<const std::uint8_t> a) {
        ConverterAudioConverted(s, a);
    };
    // The output opens only in StartPlay, and its buffers are refilled from the stream in
    // AudioOutAudioPlayed.
    AudioOut.AutoOpen = false;
    AudioOut.SetBufferCount(4);
    AudioOut.SetFormat(PlaybackPcmBlock());
    AudioOut.OnAudioPlayed = [this](QObject* s, std::uint8_t* data, std::uint32_t size) {
        AudioOutAudioPlayed(s, data, size);
    };
}

TfmAudio::~TfmAudio()
{
    // Members are destroyed after this body, so the handler is cleared first and AudioOut is left
    // with nothing pointing back into this object.
    AudioOut.OnAudioPlayed = nullptr;
    if (fmAudio == this) fmAudio = nullptr;
}

void TfmAudio::LoadPcm(const QString& fileName, QIODevice& pcm)
{
    pcm_ = &pcm;
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) throw EFOpenError(("Cannot open file " + fileName).toStdString());
        TdeRIFFAudioReader reader(file);
        pcmConverter1.SetFormatIn(reader.Format());
        pcmConverter1.Open();
        // Converted audio is appended after whatever the stream already holds.
        pcm.seek(pcm.size());
        // Pieces of whole blocks: the converter sizes its buffers after the
        // first piece, and an hour in one piece would cost it gigabytes.
        const qint64 align = std::max<qint64>(1, reader.Format().BlockAlign());
        // The largest multiple of the block size not over 64 KiB, but at least one block: block
        // size 36 gives 65520, and block size 100000 gives 100000.
        const qint64 piece = std::max<qint64>(align, kLoadPiece / align * align);
        std::vector<std::uint8_t> buffer;
        for (int i = 0; i < reader.SegmentCount(); ++i) {
            // What the file holds of the segment: a header may claim more
            // than the file has (a recording cut off), even gigabytes.
            qint64 left = std::min<qint64>(reader.SegmentSize(i), file.size() - reader.DataOffset());
            reader.SeekSegment(i);
            while (left > 0) {
                buffer.resize(static_cast<std::size_t>(std::min(piece, left)));
                const qint64 got = file.read(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()));
                // A short or failed read ends this segment early rather than looping forever.
                if (got <= 0) break;
                pcmConverter1.Convert(buffer.data(), static_cast<int>(got));
                left -= got;
            }
        }
        pcmConverter1.Flush();
        pcmConverter1.Close();
    } catch (const std::exception&) {
        if (pcmConverter1.Active()) pcmConverter1.Close();
        // The converter is closed and every failure surfaces as one conversion error; pcm_ still
        // points at the stream afterwards.
        throw EACMConversionError(QStringLiteral("Error was created during pcm conversion"));
    }
}

void TfmAudio::pcmConverter1AudioConverted(TdeAudioConvertor&, std::span<const std::uint8_t> audio)
{
    if (!pcm_) throw EACMAudioWriteError(QStringLiteral("The PCM stream is gone."));
    const qint64 n = static_cast<qint64>(audio.size());
    // A partial write would lose audio, so it throws out of the callback and through Convert.
    if (pcm_->write(reinterpret_cast<const char*>(audio.data()), n) != n)
        throw EACMAudioWriteError(QStringLiteral("The PCM stream took less than it was given."));
}

bool TfmAudio::SavePcm(const QString& fileName, QIODevice& pcm)
{
    // A preview playing from the same stream goes on from where it was.
    const qint64 playingFrom = pcm.pos();
    // Runs on every exit, including the early return when the file cannot be opened.
    const auto resume = qScopeGuard([&] { pcm.seek(playingFrom); });
    TWholeFileWriter file(fileName);
    std::unique_ptr<TdeRIFFAudioWriter> writer;
    try {
        if (!file.Open()) return false;
        writer = std::make_unique<TdeRIFFAudioWriter>(file.Device());
        // Converter goes from the PCM that pcmConverter1 produced back to that converter's input
        // format, so both formats come from the most recent LoadPcm setup.
        Converter.SetFormatIn(pcmConverter1.FormatOut());
        Converter.SetFormatOut(pcmConverter1.FormatIn());
        writer->SetFormat(Converter.FormatOut());
        // writer_ routes Converter's output to this writer. It is cleared before the writer is
        // freed on both paths, so no callback reaches a freed writer.
        writer_ = writer.get();
        Converter.Open();
        if (!pcm.seek(0)) throw EACMAudioReadError(QStringLiteral("The PCM stream cannot be read from its start."));
        const qint64 size = pcm.size();
        std::array<std::uint8_t, kChunk> buffer{};
        // Whole chunks first, then the remainder: a stream of 2*kChunk+5 bytes takes two full
        // reads and one read of 5.
        for (qint64 i = 0; i < size / kChunk; ++i) {
            ReadExactly(pcm, buffer.data(), kChunk);
            Converter.Convert(buffer.data(), kChunk);
        }
        if (const int rest = static_cast<int>(size % kChunk); rest > 0) {
            ReadExactly(pcm, buffer.data(), rest);
            Converter.Convert(buffer.data(), rest);
        }
        Converter.Flush();
        Converter.Close();
        // PCM too short for one block of the file's coding still makes a
        // valid file: the header, with no audio.
        writer->Complete();
        writer_ = nullptr;
        writer.reset();
        return file.Commit();
    } catch (const std::exception&) {
        writer_ = nullptr;
        writer.reset();
        file.Cancel();
        if (Converter.Active()) Converter.Close();
        return false;
    }
}

void TfmAudio::ConverterAudioConverted(TdeAudioConvertor&, std::span<const std::uint8_t> audio)
{
    if (writer_) writer_->Write(audio);
}

void TfmAudio::ReadChunk(std::uint8_t* buffer, std::uint32_t size)
{
    qint64 got = pcm_ ? pcm_->read(reinterpret_cast<char*>(buffer), size) : 0;
    // A read error counts as nothing read, so the whole buffer becomes silence.
    if (got < 0) got = 0;
    // Past the end of the stream the buffer plays silence, not what it held.
    std::memset(buffer + got, kSilence, static_cast<std::size_t>(size - got));
}

void TfmAudio::StartPlay(QIODevice& pcm)
{
    pcm_ = &pcm;
    AudioOut.SetFormat(pcmConverter2.FormatOut());
    AudioOut.Open();
    pcm.seek(0);
    std::array<std::uint8_t, kChunk> work{};
    // With the four buffers set in the constructor this queues five chunks, each padded with
    // silence if the stream is shorter.
    for (int i = 0; i < AudioOut.BufferCount() + 1; ++i) {
        ReadChunk(work.data(), kChunk);
        AudioOut.QueueAudio(work.data(), kChunk);
    }
}

void TfmAudio::AudioOutAudioPlayed(QObject*, std::uint8_t* audioData, std::uint32_t audioDataSize)
{
    // The buffer just played is refilled in place and queued again while the stream has bytes
    // left.
    if (pcm_ && pcm_->pos() < pcm_->size()) {
        ReadChunk(audioData, audioDataSize);
        AudioOut.QueueAudio(audioData, audioDataSize);
    } else if (AudioOut.Outstanding() == 0) {
        AudioOut.Close();  // the last buffer has been heard
    }
}

bool TfmAudio::StopPlay()
{
    AudioOut.Close();
    // Closes the output whether or not it was playing, and always returns false.
    return false;
}

}  // namespace qvr
