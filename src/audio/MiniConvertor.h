#pragma once
// One stage of a converter: a codec stream between two formats with its
// source buffer (audio waiting for a whole block) and destination buffer.
// The buffers are made at the first call that brings a whole block and then
// keep their size: the source holds three times what that call held.

#include "audio/WaveFormat.h"
#include "audio/acm/Acm.h"

#include <cstdint>
#include <memory>

namespace qvr {

class TMiniConvertor {
public:
    TMiniConvertor(const TdeWaveFormat& source, const TdeWaveFormat& destination);
    ~TMiniConvertor();
    TMiniConvertor(const TMiniConvertor&) = delete;
    TMiniConvertor& operator=(const TMiniConvertor&) = delete;

    // Opens the codec stream; EACMError when already open,
    // EACMConversionError when the codec layer refuses.
    void Open(bool realTime);
    // Drops what is held and closes the stream.
    void Close();
    bool Active() const { return active_; }

    // Adds `size` bytes and converts every whole block held; returns the
    // bytes now in Destination(). With `maskFpu` floating-point exceptions
    // are masked during the codec call. With acm::kStreamConvertEnd in
    // `flags` the codec also gives what it owes at the end of the input.
    int Convert(const std::uint8_t* data, int size, bool maskFpu, std::uint32_t flags);
    const std::uint8_t* Destination() const { return destination_.get(); }

    const TdeWaveFormat& SourceFormat() const { return sourceFormat_; }
    const TdeWaveFormat& DestinationFormat() const { return destinationFormat_; }
    int SourceCapacity() const { return sourceCapacity_; }
    int BytesHeld() const { return held_; }
    int DestinationCapacity() const { return destinationCapacity_; }
    bool Prepared() const { return (header_.Status & acm::kHeaderPrepared) != 0; }

private:
    void ReleaseBuffers();
    void Reserve(int bytes);  // source room for `bytes`, keeping what is held
    int DestinationSizeFor(int bytes) const;  // 0 when the layer cannot say

    TdeWaveFormat sourceFormat_;
    TdeWaveFormat destinationFormat_;
    HAcmStream stream_ = nullptr;
    bool active_ = false;
    std::unique_ptr<std::uint8_t[]> source_;
    int sourceAllocated_ = 0;
    int sourceCapacity_ = 0;
    int held_ = 0;
    std::unique_ptr<std::uint8_t[]> destination_;
    int destinationCapacity_ = 0;
    TAcmStreamHeader header_;
};

}  // namespace qvr
