#pragma once
// What a codec driver provides to the layer: its identity, the formats it
// knows and offers, their texts, format suggestions and conversion streams.
// One file per coding fills one of these (PcmDriver.cpp, G711Driver.cpp,
// ImaAdpcmDriver.cpp); AcmDrivers() lists them in the layer's order.

#include "audio/acm/AcmTypes.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qvr::acm {

struct TConverted {
    std::size_t Used = 0;      // source bytes, whole blocks
    std::size_t Produced = 0;  // destination bytes
};

// One open conversion between two formats. Buffers it needs are made when
// it opens, never during a conversion.
class TCodecStream {
public:
    virtual ~TCodecStream() = default;
    // Destination bytes that the whole source blocks of `srcBytes` need.
    virtual std::size_t DestinationSize(std::size_t srcBytes) const = 0;
    // Converts whole source blocks for as long as their output fits.
    virtual TConverted Convert(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) = 0;
    // At the end of the input: output the stream still owes for input it
    // took (a resampler's delay), as far as it fits; 0 when it owes none.
    virtual std::size_t Drain(std::span<std::uint8_t>) { return 0; }
    // Forgets what earlier conversions left in the stream.
    virtual void Reset() {}
};

struct TAcmDriver {
    const char* ShortName;
    const char* LongName;
    const char* Features;
    std::uint16_t FormatTag;
    const char* TagName;  // at most 48 characters
    std::uint32_t MaxFormatSize;
    // A format of this driver's tag that its streams accept.
    bool (*Knows)(const TFormatFields& format);
    // The formats offered to the user, in order.
    std::vector<TFormatFields> (*StandardFormats)();
    // The text of a known format (at most 128 characters).
    std::string (*FormatText)(const TFormatFields& format);
    // A format of `tag` that `src` converts to directly; false if none.
    bool (*Suggest)(const TFormatFields& src, std::uint16_t tag, TFormatFields& out);
    // A stream from `src` to `dst`, or nullptr when this driver cannot.
    std::unique_ptr<TCodecStream> (*OpenStream)(const TFormatFields& src, const TFormatFields& dst);
};

const TAcmDriver& PcmDriver();
const TAcmDriver& ImaAdpcmDriver();
const TAcmDriver& MuLawDriver();
const TAcmDriver& ALawDriver();

// The installed drivers in the layer's order.
std::span<const TAcmDriver* const> AcmDrivers();

// Shared by the drivers.
inline constexpr std::uint32_t kStandardRates[] = {8000, 11025, 16000, 22050, 44100};
bool ValidRateAndChannels(const TFormatFields& f);
// "8,000 Hz, 16 Bit, Stereo"
std::string RateBitsChannelsText(const TFormatFields& f);
// PCM of the given shape with consistent block and byte rate.
TFormatFields PcmFormat(std::uint32_t rate, int bits, int channels);
bool IsPcm(const TFormatFields& f);
// Whole-block copy between two equal formats.
std::unique_ptr<TCodecStream> OpenCopyStream(std::size_t blockBytes);

}  // namespace qvr::acm
