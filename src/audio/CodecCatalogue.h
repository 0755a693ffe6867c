#pragma once
// The installed codecs and the formats each offers, as the modem wizard
// walks them to find the format of the modem's coding.

#include "audio/WaveFormat.h"
#include "audio/acm/Acm.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace qvr {

// One format of a codec: its name and the codec's block (not a copy; valid
// while the codec lives).
struct TCodecFormatInfo {
    QString Name;  // at most 128 characters
    const TdeWaveFormat* Format = nullptr;
};

class TdeCodec {
public:
    // Reads the driver's details and formats; raises EACMCodecError (with
    // the step in its prefix) when the codec layer refuses.
    explicit TdeCodec(HAcmDriverId driverId);

    HAcmDriverId DriverId() const { return driverId_; }
    const TAcmDriverDetails& Details() const { return details_; }
    std::uint32_t Priority() const { return priority_; }
    std::uint32_t MaxFormatSize() const { return maxFormatSize_; }
    std::uint32_t MaxExtraSize() const { return maxFormatSize_ - 18; }

    int FormatCount() const { return static_cast<int>(formats_.size()); }
    // Index out of range: std::out_of_range.
    void FormatByIndex(int index, TCodecFormatInfo& info) const;

private:
    HAcmDriverId driverId_;
    TAcmDriverDetails details_;
    std::uint32_t priority_ = 0;
    std::uint32_t maxFormatSize_ = 18;
    std::vector<std::pair<QString, std::unique_ptr<TdeWaveFormat>>> formats_;
};

using TCodecList = std::vector<std::unique_ptr<TdeCodec>>;

// The catalogue, created empty on first use.
const TCodecList& CodecList();
// Rebuilds the catalogue from the codec layer's drivers; a driver the layer
// refuses is left out.
void RefreshCodecs();
// Both fill the catalogue first when it has never been filled.
int CodecCount();
TdeCodec& CodecByIndex(int index);  // index out of range: std::out_of_range
// How many times the catalogue was built (to tell a rebuild from a reuse).
int CodecListGeneration();

}  // namespace qvr
