#pragma once
// The audio file classes: a writer appends audio in one format to a
// stream, a reader presents a stream as segments of audio. Both work on a
// stream their user opens and closes; they never open or close files.

#include "audio/WaveFormat.h"

#include <QIODevice>

#include <cstdint>
#include <span>

namespace qvr {

class TdeAbstractAudioStream {
public:
    explicit TdeAbstractAudioStream(QIODevice& stream) : stream_(&stream) {}
    virtual ~TdeAbstractAudioStream() = default;
    TdeAbstractAudioStream(const TdeAbstractAudioStream&) = delete;
    TdeAbstractAudioStream& operator=(const TdeAbstractAudioStream&) = delete;

    void SetFormat(const TdeWaveFormat& format) { format_.Assign(format); }
    const TdeWaveFormat& Format() const { return format_; }

protected:
    QIODevice& Stream() const { return *stream_; }
    TdeWaveFormat& MutableFormat() { return format_; }

private:
    TdeWaveFormat format_;
    QIODevice* stream_;
};

class TdeAbstractAudioWriter : public TdeAbstractAudioStream {
public:
    // Remembers the stream's position as the start; writes nothing yet.
    explicit TdeAbstractAudioWriter(QIODevice& stream);

    // Appends audio; the first bytes are preceded by the header. Raises
    // EACMAudioWriteError when the stream takes less than it was given (the
    // count then holds what it took).
    void Write(std::span<const std::uint8_t> audio);
    void Write(const void* buffer, int size);

    // Brings the sizes in the header up to date with everything written, so
    // the file is complete as it stands; the stream stays at its end.
    // Nothing happens before the first audio.
    virtual void UpdateHeader() = 0;
    // Finishes the file: like UpdateHeader, but a writer that received no
    // audio writes its header first, so the stream holds a valid file with
    // no audio rather than nothing.
    void Complete();

    std::int64_t BytesWritten() const { return written_; }
    bool HeaderWritten() const { return headerWritten_; }

protected:
    virtual void FirstDataWritten() {}
    virtual void WriteHeader() = 0;
    // The bytes the stream took.
    virtual std::int64_t WriteAudio(std::span<const std::uint8_t> audio);
    // The largest number of audio bytes the file can describe.
    virtual std::int64_t MaxAudioBytes() const = 0;

    std::int64_t StartOffset() const { return startOffset_; }

private:
    std::int64_t written_ = 0;
    std::int64_t startOffset_;
    bool headerWritten_ = false;
};

class TdeAbstractAudioReader : public TdeAbstractAudioStream {
public:
    using TdeAbstractAudioStream::TdeAbstractAudioStream;

    virtual int SegmentCount() const = 0;
    virtual const TdeWaveFormat& SegmentFormat(int index) const = 0;
    virtual std::uint32_t SegmentSize(int index) const = 0;
    virtual void SeekSegment(int index) = 0;
    // Reads from the segment's start; returns the bytes read.
    virtual std::int64_t ReadSegment(int index, void* buffer, std::int64_t size) = 0;
};

}  // namespace qvr
