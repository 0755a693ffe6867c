#pragma once
// What both device streams share: the headers written, in order, as one
// run of bytes; the device says how far it has consumed that run, and every
// header that lies wholly behind that point is reported done.

#include "audio/output/WaveOutSystem.h"

#include <deque>

namespace qvr {

class TQueuedWaveOut : public TWaveOutStream {
public:
    TMMResult Write(TWaveHeader& header) override;

protected:
    TQueuedWaveOut(const TdeWaveFormat& format, TDone done);

    // New bytes were written: the device should go on pulling.
    virtual void Queued() = 0;

    // The device has consumed the run up to `offset`.
    void ConsumedUpTo(std::int64_t offset);
    // Reports every header still held as done (a reset, a lost device).
    void DropAll();
    // Copies up to `size` bytes of the run from `offset` on; returns the
    // bytes copied.
    std::int64_t CopyOut(std::int64_t offset, std::uint8_t* out, std::int64_t size) const;

    std::int64_t Written() const { return written_; }
    std::int64_t Consumed() const { return consumed_; }
    const TdeWaveFormat& Format() const { return format_; }
    // Bytes of one frame; what the device consumes is whole frames.
    std::int64_t FrameBytes() const;
    std::int64_t BytesPerSecond() const;

private:
    struct TEntry {
        TWaveHeader* Header;
        std::int64_t Start;
        std::int64_t End;
    };

    TdeWaveFormat format_;
    TDone done_;
    std::deque<TEntry> queue_;
    std::int64_t written_ = 0;
    std::int64_t consumed_ = 0;
};

}  // namespace qvr
