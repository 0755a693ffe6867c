/*
 * Wraps one codec-layer conversion stream between two formats, fed bytes in pieces. Convert
 * gathers input in source_ until the layer reports an output size for it. It then sizes source_
 * and destination_ once, prepares a header pointing at them and converts. Unconverted bytes stay
 * at the front of source_ for the next call.
 */
#include "audio/MiniConvertor.h"

#include "audio/AcmErrors.h"
#include "audio/FpuMask.h"

#include <climits>
#include <cstring>

namespace qvr {

namespace {

[[noreturn]] void TooLarge()
{
    throw EACMConversionError(QStringLiteral("Audio is too large to fit into conversion buffer"));
}

}  // namespace

TMiniConvertor::TMiniConvertor(const TdeWaveFormat& source, const TdeWaveFormat& destination)
    : sourceFormat_(source), destinationFormat_(destination)
{
}

TMiniConvertor::~TMiniConvertor()
{
    if (active_) Close();
}

void TMiniConvertor::Open(bool realTime)
{
    if (active_) throw EACMError(QStringLiteral("Cannot perform this action while active."));
    HAcmStream stream = nullptr;
    AcmCheck<EACMConversionError>(acmStreamOpen(&stream, nullptr, sourceFormat_.Bytes(), destinationFormat_.Bytes(),
                                                realTime ? 0 : acm::kStreamOpenNonRealTime));
    // stream_ changes only after a successful open, so a failed Open leaves the object as it was.
    stream_ = stream;
    ReleaseBuffers();
    active_ = true;
}

void TMiniConvertor::Close()
{
    ReleaseBuffers();
    if (stream_ != nullptr) acmStreamClose(stream_, 0);
    stream_ = nullptr;
    active_ = false;
}

void TMiniConvertor::ReleaseBuffers()
{
    // Unpreparing needs the stream, which is why Close releases the buffers before closing the
    // stream.
    if (Prepared()) acmStreamUnprepareHeader(stream_, header_, 0);
    if (stream_ != nullptr) acmStreamReset(stream_, 0);
    header_ = TAcmStreamHeader{};
    sourceCapacity_ = sourceAllocated_ = held_ = destinationCapacity_ = 0;
    source_.reset();
    destination_.reset();
}

void TMiniConvertor::Reserve(int bytes)
{
    if (bytes <= sourceAllocated_) return;
    auto grown = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes));
    if (held_ > 0) std::memcpy(grown.get(), source_.get(), static_cast<std::size_t>(held_));
    source_ = std::move(grown);
    sourceAllocated_ = bytes;
}

int TMiniConvertor::DestinationSizeFor(int bytes) const
{
    std::uint32_t size = 0;
    if (acmStreamSize(stream_, static_cast<std::uint32_t>(bytes), size, acm::kStreamSizeSource) != acm::Ok) return 0;
    // Zero stands both for a refused query and for a size beyond int.
    return size > static_cast<std::uint32_t>(INT_MAX) ? 0 : static_cast<int>(size);
}

int TMiniConvertor::Convert(const std::uint8_t* data, int size, bool maskFpu, std::uint32_t flags)
{
    if (!active_) throw EACMConversionError(QStringLiteral("Cannot perform this action while not active."));
    if (size < 0) size = 0;
    const long long wanted = static_cast<long long>(held_) + size;
    if (wanted > sourceCapacity_) {
        // Once prepared, the header points at fixed buffers, so input beyond their capacity cannot
        // grow them.
        if (Prepared()) TooLarge();
        // This guards the held_ * 3 capacity that is set when preparing.
        if (wanted * 3 > INT_MAX) TooLarge();
        Reserve(static_cast<int>(wanted * 2));
        sourceCapacity_ = static_cast<int>(wanted * 2);
    }
    if (size > 0) std::memcpy(source_.get() + held_, data, static_cast<std::size_t>(size));
    held_ += size;

    if (!Prepared()) {
        if (DestinationSizeFor(held_) == 0) return 0;  // less than one block (nothing owed at the end either)
        // Example: 100 held bytes with an output size reported give a fixed capacity of 300 source
        // bytes, plus destination room for what 300 would yield.
        sourceCapacity_ = held_ * 3;
        Reserve(sourceCapacity_);
        destinationCapacity_ = DestinationSizeFor(sourceCapacity_);
        destination_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(destinationCapacity_));
        header_ = TAcmStreamHeader{};
        header_.Src = source_.get();
        header_.SrcLength = static_cast<std::uint32_t>(sourceCapacity_);
        header_.Dst = destination_.get();
        header_.DstLength = static_cast<std::uint32_t>(destinationCapacity_);
        const TMMResult prepared = acmStreamPrepareHeader(stream_, header_, 0);
        if (prepared != acm::Ok) {
            destination_.reset();
            destinationCapacity_ = 0;
            header_ = TAcmStreamHeader{};
            // The destination state is cleared before raising, and the held audio stays.
            AcmCheck<EACMConversionError>(prepared);
        }
    }

    const bool end = (flags & acm::kStreamConvertEnd) != 0;
    // Without the end flag, a remainder the layer reports no output for waits for more input. With
    // the flag, even a short tail is converted.
    if (!end && DestinationSizeFor(held_) == 0) return 0;
    header_.SrcLength = static_cast<std::uint32_t>(held_);
    header_.DstLengthUsed = 0;
    TMMResult result;
    {
        // Only the convert call runs under the mask, and its result is checked after the caller's
        // environment is back.
        const TFpuMask mask(maskFpu);
        result = acmStreamConvert(stream_, header_, flags);
    }
    AcmCheck<EACMConversionError>(result);
    const int used = static_cast<int>(header_.SrcLengthUsed);
    held_ -= used;
    // The unused tail moves to the front. Example: 700 held and 640 used leave 60 bytes at offset
    // 0.
    if (held_ > 0 && used > 0) std::memmove(source_.get(), source_.get() + used, static_cast<std::size_t>(held_));
    return static_cast<int>(header_.DstLengthUsed);
}

}  // namespace qvr
