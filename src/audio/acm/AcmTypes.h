#pragma once
// Types of the codec layer: result codes, the fields of a format block and
// the conversion header. The layer is our own; its operations keep the
// names and result codes of the codec layer the program was designed for.

#include <cstdint>
#include <span>

namespace qvr {

using TMMResult = unsigned;

namespace acm {

// Result codes: 2-12 general, 32-35 wave, 512-515 codec layer.
enum : TMMResult {
    Ok = 0,
    ErrBadDeviceId = 2,
    ErrNotEnabled = 3,
    ErrAllocated = 4,
    ErrInvalidHandle = 5,
    ErrNoDriver = 6,
    ErrNoMem = 7,
    ErrNotSupported = 8,
    ErrInvalidFlag = 10,
    ErrInvalidParam = 11,
    ErrHandleBusy = 12,
    ErrBadFormat = 32,
    ErrStillPlaying = 33,
    ErrUnprepared = 34,
    ErrSync = 35,
    ErrNotPossible = 512,
    ErrBusy = 513,
    ErrStreamUnprepared = 514,
    ErrCancelled = 515,
};

// Format tags the drivers know.
enum : std::uint16_t {
    TagPcm = 1,
    TagALaw = 6,
    TagMuLaw = 7,
    TagImaAdpcm = 0x11,
};

// The fixed header of a format block (18 bytes, little-endian) and the one
// extra field a driver here reads: IMA ADPCM's samples per block.
struct TFormatFields {
    std::uint16_t Tag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint16_t ExtraSize = 0;
    std::uint16_t SamplesPerBlock = 0;  // extra bytes 0-1 when ExtraSize >= 2

    // Fields of a block of `block.size()` bytes; Tag stays 0 when the block
    // is shorter than the 16 bytes every format has.
    static TFormatFields Read(std::span<const std::uint8_t> block);
    // The bytes this format needs: 18, plus 2 when it has the extra field.
    std::size_t Size() const;
    // Writes the format and zeroes the rest of `block`; false when the
    // block is too small.
    bool Write(std::span<std::uint8_t> block) const;

    bool operator==(const TFormatFields&) const = default;
};

// Flags.
inline constexpr std::uint32_t kStreamOpenQuery = 0x00000001;       // only answer whether possible
inline constexpr std::uint32_t kStreamOpenNonRealTime = 0x00000004;  // no real-time demand
inline constexpr std::uint32_t kStreamSizeSource = 0x00000000;       // size of output for an input
inline constexpr std::uint32_t kStreamConvertBlockAlign = 0x00000004;
inline constexpr std::uint32_t kStreamConvertEnd = 0x00000020;        // no more input follows
inline constexpr std::uint32_t kFormatSuggestTag = 0x00010000;       // destination tag is fixed
inline constexpr std::uint32_t kFormatTagDetailsTag = 0x00000001;    // details by tag
inline constexpr std::uint32_t kFormatDetailsFormat = 0x00000001;    // details of a given block

// Status bits of a conversion header.
inline constexpr std::uint32_t kHeaderDone = 0x00010000;
inline constexpr std::uint32_t kHeaderPrepared = 0x00020000;

}  // namespace acm

// One conversion: the caller's buffers and what a conversion used of them.
struct TAcmStreamHeader {
    std::uint32_t Status = 0;
    std::uint8_t* Src = nullptr;
    std::uint32_t SrcLength = 0;
    std::uint32_t SrcLengthUsed = 0;
    std::uint8_t* Dst = nullptr;
    std::uint32_t DstLength = 0;
    std::uint32_t DstLengthUsed = 0;
    // The buffers as prepared; a conversion may not reach beyond them.
    std::uint8_t* PreparedSrc = nullptr;
    std::uint32_t PreparedSrcLength = 0;
    std::uint8_t* PreparedDst = nullptr;
    std::uint32_t PreparedDstLength = 0;
};

}  // namespace qvr
