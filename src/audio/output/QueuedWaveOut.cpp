/*
 * Maps the written headers onto one growing run of bytes: each entry records its header's start
 * and end offsets in that run, the device side reports how far it has consumed, and headers are
 * popped and reported through done_ in write order once wholly consumed. CopyOut lets a device
 * read the run from any offset still held in the queue.
 */
#include "audio/output/QueuedWaveOut.h"

#include <algorithm>
#include <cstring>

namespace qvr {

TQueuedWaveOut::TQueuedWaveOut(const TdeWaveFormat& format, TDone done) : format_(format), done_(std::move(done)) {}

std::int64_t TQueuedWaveOut::FrameBytes() const
{
    // At least 1, so frame rounding and rate conversions never divide by zero, even for a format
    // whose BlockAlign is 0.
    return std::max<std::int64_t>(1, format_.BlockAlign());
}

std::int64_t TQueuedWaveOut::BytesPerSecond() const
{
    return std::max<std::int64_t>(1, format_.AvgBytesPerSec());
}

TMMResult TQueuedWaveOut::Write(TWaveHeader& header)
{
    if (!(header.Flags & kHeaderPrepared)) return acm::ErrUnprepared;
    if (header.Flags & kHeaderInQueue) return acm::ErrStillPlaying;
    // Done is cleared and InQueue set; a header already queued is refused, so it cannot appear in
    // the run twice.
    header.Flags = (header.Flags & ~kHeaderDone) | kHeaderInQueue;
    // Headers of 1000 and then 500 bytes become the entries [0,1000) and [1000,1500).
    queue_.push_back({&header, written_, written_ + header.BufferLength});
    written_ += header.BufferLength;
    Queued();
    return acm::Ok;
}

void TQueuedWaveOut::ConsumedUpTo(std::int64_t offset)
{
    // Consumed never moves backward nor past what was written: reporting 800 after 1000 keeps
    // 1000.
    consumed_ = std::clamp(offset, consumed_, written_);
    // With entries [0,1000) and [1000,1500), consumed 1200 reports only the first one.
    while (!queue_.empty() && queue_.front().End <= consumed_) {
        TWaveHeader* h = queue_.front().Header;
        queue_.pop_front();
        h->Flags = (h->Flags & ~kHeaderInQueue) | kHeaderDone;
        // The entry is popped before done_ runs.
        done_(h);
    }
}

void TQueuedWaveOut::DropAll()
{
    // Whatever was not played counts as consumed: the run goes on behind it.
    consumed_ = written_;
    ConsumedUpTo(written_);
}

std::int64_t TQueuedWaveOut::CopyOut(std::int64_t offset, std::uint8_t* out, std::int64_t size) const
{
    std::int64_t copied = 0;
    for (const TEntry& e : queue_) {
        if (copied == size) break;
        if (e.End <= offset) continue;
        // from is the position inside this entry: the first entry used may be entered part-way,
        // each later one at 0 because offset has reached its Start.
        const std::int64_t from = offset - e.Start;
        const std::int64_t n = std::min(size - copied, e.End - offset);
        std::memcpy(out + copied, e.Header->Data + from, static_cast<std::size_t>(n));
        copied += n;
        offset += n;
    }
    // Less than size when the run ends before size bytes past offset.
    return copied;
}

}  // namespace qvr
