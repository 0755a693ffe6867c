#pragma once
// The codec layer: drivers, their formats and texts, the format chooser and
// conversion streams. Every operation returns acm::Ok or one of the result
// codes in AcmTypes.h. Format blocks are passed with their size; the layer
// reads the first 16 or 18 + extra bytes of them.

#include "audio/acm/AcmTypes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class QWidget;

namespace qvr {

namespace acm {
struct TAcmDriver;
struct TOpenDriver;
struct TOpenStream;
}  // namespace acm

using HAcmDriverId = const acm::TAcmDriver*;
using HAcmDriver = acm::TOpenDriver*;
using HAcmStream = acm::TOpenStream*;

struct TAcmDriverDetails {
    std::uint32_t FormatTags = 0;  // tags the driver knows
    std::uint32_t Support = 0;     // kSupportCodec | kSupportConverter
    std::string ShortName;
    std::string LongName;
    std::string Features;
};

namespace acm {
inline constexpr std::uint32_t kSupportCodec = 0x00000001;      // converts between tags
inline constexpr std::uint32_t kSupportConverter = 0x00000002;  // converts within a tag
enum class TMetric { DriverPriority, MaxSizeFormat };
}  // namespace acm

struct TAcmFormatTagDetails {
    std::uint32_t FormatTag = 0;
    std::uint32_t FormatSize = 0;       // largest block of the tag
    std::uint32_t StandardFormats = 0;  // formats the driver offers
    std::string Name;                   // at most 48 characters
};

struct TAcmFormatDetails {
    std::uint32_t FormatIndex = 0;
    std::uint32_t FormatTag = 0;  // for enumeration: 0 = every tag
    std::uint8_t* Format = nullptr;
    std::uint32_t FormatSize = 0;
    std::string Text;             // at most 128 characters
};

// Returns false to end an enumeration.
using TAcmDriverEnumCallback = std::function<bool(HAcmDriverId id, std::uint32_t support)>;
using TAcmFormatEnumCallback = std::function<bool(HAcmDriverId id, const TAcmFormatDetails& details)>;

TMMResult acmDriverEnum(const TAcmDriverEnumCallback& callback, std::uint32_t flags);
TMMResult acmDriverDetailsA(HAcmDriverId id, TAcmDriverDetails& details, std::uint32_t flags);
TMMResult acmDriverOpen(HAcmDriver& driver, HAcmDriverId id, std::uint32_t flags);
TMMResult acmDriverClose(HAcmDriver driver, std::uint32_t flags);
TMMResult acmMetrics(HAcmDriverId id, acm::TMetric metric, std::uint32_t& value);
TMMResult acmMetrics(HAcmDriver driver, acm::TMetric metric, std::uint32_t& value);

// Every standard format of an open driver; details.Format must hold the
// driver's largest format.
TMMResult acmFormatEnumA(HAcmDriver driver, TAcmFormatDetails& details, const TAcmFormatEnumCallback& callback,
                         std::uint32_t flags);
// The name of details.FormatTag over all drivers (driver may be null).
TMMResult acmFormatTagDetailsA(HAcmDriver driver, TAcmFormatTagDetails& details, std::uint32_t flags);
// The text of the block in details.Format.
TMMResult acmFormatDetailsA(HAcmDriver driver, TAcmFormatDetails& details, std::uint32_t flags);
// For `src`, fills `dst` with a format of the tag already in `dst`.
TMMResult acmFormatSuggest(HAcmDriver driver, std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                           std::uint32_t flags);

// The interactive chooser (FormatChooser.cpp).
struct TAcmFormatChoose {
    QWidget* Owner = nullptr;
    std::string Title;
    std::uint8_t* Format = nullptr;  // in: the format to open on; out: the choice
    std::uint32_t FormatSize = 0;    // largest block the chooser may return
};
TMMResult acmFormatChooseA(TAcmFormatChoose& choose);

// Conversion streams. With kStreamOpenQuery `stream` may be null and only
// the answer counts.
TMMResult acmStreamOpen(HAcmStream* stream, HAcmDriver driver, std::span<const std::uint8_t> src,
                        std::span<const std::uint8_t> dst, std::uint32_t flags);
TMMResult acmStreamSize(HAcmStream stream, std::uint32_t input, std::uint32_t& output, std::uint32_t flags);
TMMResult acmStreamPrepareHeader(HAcmStream stream, TAcmStreamHeader& header, std::uint32_t flags);
TMMResult acmStreamUnprepareHeader(HAcmStream stream, TAcmStreamHeader& header, std::uint32_t flags);
TMMResult acmStreamConvert(HAcmStream stream, TAcmStreamHeader& header, std::uint32_t flags);
TMMResult acmStreamReset(HAcmStream stream, std::uint32_t flags);
TMMResult acmStreamClose(HAcmStream stream, std::uint32_t flags);

}  // namespace qvr
