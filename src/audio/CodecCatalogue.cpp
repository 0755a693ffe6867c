/*
 * Keeps one process-wide catalogue of codecs. It is built by enumerating the layer's drivers and
 * reading each driver's details, priority and formats into a TdeCodec. CodecCount and CodecByIndex
 * fill it on first use. RefreshCodecs rebuilds it, destroying the earlier TdeCodec objects and
 * with them any format pointers taken from them.
 */
#include "audio/CodecCatalogue.h"

#include "audio/AcmErrors.h"

#include <array>
#include <stdexcept>
#include <string>

namespace qvr {

namespace {

struct TCatalogue {
    TCodecList Codecs;
    bool Filled = false;
    // Counts rebuilds, so a caller can tell whether the codecs it holds came from the current
    // list.
    int Generation = 0;
};

TCatalogue& Catalogue()
{
    static TCatalogue catalogue;
    return catalogue;
}

[[noreturn]] void IndexError(int index)
{
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

TdeCodec::TdeCodec(HAcmDriverId driverId) : driverId_(driverId)
{
    AcmCheck<EACMCodecError>(acmDriverDetailsA(driverId, details_, 0), QStringLiteral("Error retrieving driver details."));
    AcmCheck<EACMCodecError>(acmMetrics(driverId, acm::TMetric::DriverPriority, priority_),
                             QStringLiteral("Error retrieving driver priority."));
    HAcmDriver driver = nullptr;
    AcmCheck<EACMCodecError>(acmDriverOpen(driver, driverId, 0), QStringLiteral("Error opening driver."));
    // The driver is closed again whatever happens from here on.
    struct TCloser {
        HAcmDriver Driver;
        bool Closed = false;
        // Closed is set before the call, so a failing close raises here and the destructor does
        // not close a second time.
        void Close()
        {
            Closed = true;
            AcmCheck<EACMCodecError>(acmDriverClose(Driver, 0), QStringLiteral("Error while closing driver."));
        }
        ~TCloser()
        {
            if (!Closed) acmDriverClose(Driver, 0);
        }
    } closer{driver};

    AcmCheck<EACMCodecError>(acmMetrics(driver, acm::TMetric::MaxSizeFormat, maxFormatSize_),
                             QStringLiteral("Error while requesting size of Wave format."));
    // Bounds the size to 18 bytes plus what the 16-bit field at bytes 16 and 17 can hold. Example:
    // a reported 50 stays 50, which gives an extra size of 32.
    maxFormatSize_ = std::max<std::uint32_t>(maxFormatSize_, 18);
    maxFormatSize_ = std::min<std::uint32_t>(maxFormatSize_, 18 + 65535);

    std::vector<std::uint8_t> enumeration(maxFormatSize_, 0);
    // The buffer's bytes 16 and 17 receive the extra size, low byte first, so 32 is stored as 32
    // then 0.
    enumeration[16] = static_cast<std::uint8_t>(MaxExtraSize());
    enumeration[17] = static_cast<std::uint8_t>(MaxExtraSize() >> 8);
    TAcmFormatDetails details;
    details.Format = enumeration.data();
    details.FormatSize = maxFormatSize_;
    details.FormatTag = 0;
    AcmCheck<EACMCodecError>(
        acmFormatEnumA(
            driver, details,
            [this](HAcmDriverId, const TAcmFormatDetails& d) {
                auto block = std::make_unique<TdeWaveFormat>();
                block->Clear();
                // A block shorter than 18 bytes counts as having no extra. The copy stops at the
                // size the layer reported and at what TdeWaveFormat holds: extra 32 with
                // FormatSize 50 copies 50 bytes when kSize allows.
                const std::size_t extra = d.FormatSize >= 18 ? (d.Format[16] | (d.Format[17] << 8)) : 0;
                const std::size_t filled = std::min<std::size_t>({18 + extra, d.FormatSize, TdeWaveFormat::kSize});
                block->LoadFromBytes(QByteArray(reinterpret_cast<const char*>(d.Format), static_cast<qsizetype>(filled)));
                formats_.emplace_back(QString::fromStdString(d.Text).left(128), std::move(block));
                return true;
            },
            0),
        QStringLiteral("Error while enumerating formats."));
    closer.Close();
}

void TdeCodec::FormatByIndex(int index, TCodecFormatInfo& info) const
{
    if (index < 0 || index >= FormatCount()) IndexError(index);
    info.Name = formats_[static_cast<std::size_t>(index)].first;
    info.Format = formats_[static_cast<std::size_t>(index)].second.get();
}

const TCodecList& CodecList()
{
    return Catalogue().Codecs;
}

void RefreshCodecs()
{
    TCatalogue& c = Catalogue();
    c.Codecs.clear();
    // Filled is set before enumerating, so an empty or failed enumeration is not repeated by later
    // CodecCount or CodecByIndex calls.
    c.Filled = true;
    ++c.Generation;
    acmDriverEnum(
        [&c](HAcmDriverId id, std::uint32_t) {
            try {
                c.Codecs.push_back(std::make_unique<TdeCodec>(id));
            } catch (const EACMError&) {
                // a driver the layer refuses is left out
            }
            return true;
        },
        0);
}

int CodecCount()
{
    if (!Catalogue().Filled) RefreshCodecs();
    return static_cast<int>(Catalogue().Codecs.size());
}

TdeCodec& CodecByIndex(int index)
{
    if (!Catalogue().Filled) RefreshCodecs();
    TCodecList& codecs = Catalogue().Codecs;
    if (index < 0 || index >= static_cast<int>(codecs.size())) IndexError(index);
    return *codecs[static_cast<std::size_t>(index)];
}

int CodecListGeneration()
{
    return Catalogue().Generation;
}

}  // namespace qvr
