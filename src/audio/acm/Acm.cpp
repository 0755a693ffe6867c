/*
 * Implements the codec layer over the list returned by AcmDrivers(). A driver id is a pointer to
 * an entry in that list. Open drivers and streams are heap objects whose pointers are kept in two
 * static sets, and each call checks its handle against these sets before using it. With a null
 * driver, a format or stream call tries the drivers in list order and takes the first that
 * answers. A stream is used as open, then prepare header, then any number of converts, then
 * unprepare, then close. Each convert needs the header's pointers to match the prepared ones and
 * its lengths to stay within them.
 */
#include "audio/acm/Acm.h"

#include "audio/acm/AcmDriver.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_set>

namespace qvr {

namespace acm {

// An open driver only remembers which driver it was opened on.
struct TOpenDriver {
    HAcmDriverId Id;
};

// The stream owns its codec: deleting the handle destroys the codec.
struct TOpenStream {
    std::unique_ptr<TCodecStream> Codec;
};

namespace {

// Handles given out and not yet closed: a stale or foreign handle is
// answered with ErrInvalidHandle instead of being followed.
std::unordered_set<const TOpenDriver*>& OpenDrivers()
{
    // A function-local static, built on first use.
    static std::unordered_set<const TOpenDriver*> set;
    return set;
}

std::unordered_set<const TOpenStream*>& OpenStreams()
{
    static std::unordered_set<const TOpenStream*> set;
    return set;
}

// An id is accepted only when found in the current list. Its position also gives its priority.
int DriverIndex(HAcmDriverId id)
{
    const auto drivers = AcmDrivers();
    const auto it = std::find(drivers.begin(), drivers.end(), id);
    return it == drivers.end() ? -1 : static_cast<int>(it - drivers.begin());
}

// A closed handle has been erased from the set, so it is rejected before anything is read through
// it.
bool ValidDriver(HAcmDriver driver)
{
    return driver != nullptr && OpenDrivers().count(driver) != 0;
}

bool ValidStream(HAcmStream stream)
{
    return stream != nullptr && OpenStreams().count(stream) != 0;
}

// The drivers an operation may use: the given one, or all of them.
std::span<const TAcmDriver* const> Candidates(HAcmDriver driver)
{
    // A null driver means every driver, in list order.
    if (driver == nullptr) return AcmDrivers();
    const auto drivers = AcmDrivers();
    // Just the one driver the handle was opened on.
    return drivers.subspan(static_cast<std::size_t>(DriverIndex(driver->Id)), 1);
}

std::uint32_t SupportOf(const TAcmDriver& d)
{
    // The PCM driver converts within its tag; every other driver converts between tags.
    return d.FormatTag == TagPcm ? kSupportConverter : kSupportCodec;
}

}  // namespace

}  // namespace acm

using namespace acm;

TMMResult acmDriverEnum(const TAcmDriverEnumCallback& callback, std::uint32_t)
{
    // An empty callback is rejected. A callback that returns false stops the loop, and the result
    // is still Ok.
    if (!callback) return ErrInvalidParam;
    for (const TAcmDriver* d : AcmDrivers()) {
        if (!callback(d, SupportOf(*d))) break;
    }
    return Ok;
}

TMMResult acmDriverDetailsA(HAcmDriverId id, TAcmDriverDetails& details, std::uint32_t)
{
    if (DriverIndex(id) < 0) return ErrInvalidHandle;
    // Each driver knows exactly one tag.
    details.FormatTags = 1;
    details.Support = SupportOf(*id);
    details.ShortName = id->ShortName;
    details.LongName = id->LongName;
    details.Features = id->Features;
    return Ok;
}

TMMResult acmDriverOpen(HAcmDriver& driver, HAcmDriverId id, std::uint32_t)
{
    if (DriverIndex(id) < 0) return ErrInvalidHandle;
    // Each open makes a new handle. Opening one id twice gives two handles, and each must be
    // closed.
    driver = new TOpenDriver{id};
    OpenDrivers().insert(driver);
    return Ok;
}

TMMResult acmDriverClose(HAcmDriver driver, std::uint32_t)
{
    if (!ValidDriver(driver)) return ErrInvalidHandle;
    OpenDrivers().erase(driver);
    // The handle leaves the set before it is freed, so the set never holds a freed pointer.
    delete driver;
    return Ok;
}

TMMResult acmMetrics(HAcmDriverId id, TMetric metric, std::uint32_t& value)
{
    const int index = DriverIndex(id);
    if (index < 0) return ErrInvalidHandle;
    switch (metric) {
    // The priority is the list position plus one, so the first driver has priority 1.
    case TMetric::DriverPriority: value = static_cast<std::uint32_t>(index + 1); return Ok;
    case TMetric::MaxSizeFormat: value = id->MaxFormatSize; return Ok;
    }
    // A metric not handled by the switch gives ErrNotSupported.
    return ErrNotSupported;
}

TMMResult acmMetrics(HAcmDriver driver, TMetric metric, std::uint32_t& value)
{
    if (!ValidDriver(driver)) return ErrInvalidHandle;
    // An open handle reports the same metrics as its id.
    return acmMetrics(driver->Id, metric, value);
}

TMMResult acmFormatEnumA(HAcmDriver driver, TAcmFormatDetails& details, const TAcmFormatEnumCallback& callback,
                         std::uint32_t)
{
    if (!ValidDriver(driver)) return ErrInvalidHandle;
    const TAcmDriver& d = *driver->Id;
    // Each standard format is written into the caller's buffer, so the buffer must hold the
    // driver's largest one.
    if (!callback || details.Format == nullptr || details.FormatSize < d.MaxFormatSize) return ErrInvalidParam;
    const std::uint32_t wanted = details.FormatTag;
    // A filter for another tag is not an error: there are no callbacks and the result is Ok.
    if (wanted != 0 && wanted != d.FormatTag) return Ok;
    const auto formats = d.StandardFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Each format overwrites the previous one in the same buffer, so a callback that wants to
        // keep it must copy it.
        formats[i].Write({details.Format, details.FormatSize});
        details.FormatIndex = static_cast<std::uint32_t>(i);
        details.FormatTag = d.FormatTag;
        details.Text = d.FormatText(formats[i]);
        const bool more = callback(&d, details);
        // The callback sees the real tag, and then the caller's filter is put back.
        details.FormatTag = wanted;
        if (!more) break;
    }
    return Ok;
}

TMMResult acmFormatTagDetailsA(HAcmDriver driver, TAcmFormatTagDetails& details, std::uint32_t flags)
{
    if (driver != nullptr && !ValidDriver(driver)) return ErrInvalidHandle;
    // Only the query by tag is supported.
    if (flags != kFormatTagDetailsTag) return ErrInvalidFlag;
    for (const TAcmDriver* d : Candidates(driver)) {
        // The first driver whose tag matches wins. ErrNotPossible means no driver has the tag.
        if (d->FormatTag != details.FormatTag) continue;
        details.FormatSize = d->MaxFormatSize;
        details.StandardFormats = static_cast<std::uint32_t>(d->StandardFormats().size());
        details.Name = d->TagName;
        return Ok;
    }
    return ErrNotPossible;
}

TMMResult acmFormatDetailsA(HAcmDriver driver, TAcmFormatDetails& details, std::uint32_t flags)
{
    if (driver != nullptr && !ValidDriver(driver)) return ErrInvalidHandle;
    if (flags != kFormatDetailsFormat) return ErrInvalidFlag;
    // At least 16 bytes are needed to read the basic fields.
    if (details.Format == nullptr || details.FormatSize < 16) return ErrInvalidParam;
    const TFormatFields f = TFormatFields::Read({details.Format, details.FormatSize});
    for (const TAcmDriver* d : Candidates(driver)) {
        // The first driver that knows the whole format gives the text.
        if (!d->Knows(f)) continue;
        details.FormatTag = f.Tag;
        details.Text = d->FormatText(f);
        return Ok;
    }
    return ErrNotPossible;
}

TMMResult acmFormatSuggest(HAcmDriver driver, std::span<const std::uint8_t> src, std::span<std::uint8_t> dst,
                           std::uint32_t flags)
{
    if (driver != nullptr && !ValidDriver(driver)) return ErrInvalidHandle;
    // Any flag other than kFormatSuggestTag is rejected.
    if ((flags & ~kFormatSuggestTag) != 0) return ErrInvalidFlag;
    if (dst.size() < 18) return ErrInvalidParam;
    const TFormatFields from = TFormatFields::Read(src);
    // With the flag, the tag is read little-endian from the first two bytes of dst; for example,
    // bytes 0x02 0x01 give 0x0102. Without the flag, the tag is PCM.
    const std::uint16_t tag = (flags & kFormatSuggestTag) ? static_cast<std::uint16_t>(dst[0] | (dst[1] << 8)) : static_cast<std::uint16_t>(TagPcm);
    for (const TAcmDriver* d : Candidates(driver)) {
        TFormatFields suggested;
        if (!d->Suggest(from, tag, suggested)) continue;
        // If the suggestion does not fit in dst, the result is ErrInvalidParam and no other driver
        // is tried.
        return suggested.Write(dst) ? Ok : ErrInvalidParam;
    }
    return ErrNotPossible;
}

TMMResult acmStreamOpen(HAcmStream* stream, HAcmDriver driver, std::span<const std::uint8_t> src,
                        std::span<const std::uint8_t> dst, std::uint32_t flags)
{
    if (driver != nullptr && !ValidDriver(driver)) return ErrInvalidHandle;
    // A query only tests whether some driver can convert the pair. The codec it opened is dropped
    // at return.
    const bool query = (flags & kStreamOpenQuery) != 0;
    if (!query && stream == nullptr) return ErrInvalidParam;
    const TFormatFields from = TFormatFields::Read(src);
    const TFormatFields to = TFormatFields::Read(dst);
    try {
        for (const TAcmDriver* d : Candidates(driver)) {
            auto codec = d->OpenStream(from, to);
            // A null codec means this driver cannot convert the pair, so the next one is tried.
            if (!codec) continue;
            if (query) return Ok;
            auto* opened = new TOpenStream{std::move(codec)};
            OpenStreams().insert(opened);
            *stream = opened;
            return Ok;
        }
    } catch (const std::bad_alloc&) {
        return ErrNoMem;
    } catch (const std::exception&) {
        return ErrNotPossible;
    }
    return ErrNotPossible;
}

TMMResult acmStreamSize(HAcmStream stream, std::uint32_t input, std::uint32_t& output, std::uint32_t flags)
{
    if (!ValidStream(stream)) return ErrInvalidHandle;
    // Only sizing from source to destination is supported.
    if (flags != kStreamSizeSource) return ErrNotSupported;
    // The codec's answer is clamped to 32 bits.
    output = static_cast<std::uint32_t>(std::min<std::size_t>(stream->Codec->DestinationSize(input), UINT32_MAX));
    return Ok;
}

TMMResult acmStreamPrepareHeader(HAcmStream stream, TAcmStreamHeader& header, std::uint32_t)
{
    if (!ValidStream(stream)) return ErrInvalidHandle;
    // A null buffer is allowed only with a length of 0.
    if ((header.Src == nullptr && header.SrcLength != 0) || (header.Dst == nullptr && header.DstLength != 0))
        return ErrInvalidParam;
    // The prepared copies let a convert check that the header's buffers have not been swapped.
    header.PreparedSrc = header.Src;
    header.PreparedSrcLength = header.SrcLength;
    header.PreparedDst = header.Dst;
    header.PreparedDstLength = header.DstLength;
    // Setting Status to Prepared also clears the Done bit left by an earlier convert.
    header.Status = kHeaderPrepared;
    return Ok;
}

TMMResult acmStreamUnprepareHeader(HAcmStream stream, TAcmStreamHeader& header, std::uint32_t)
{
    if (!ValidStream(stream)) return ErrInvalidHandle;
    // Unpreparing twice gives ErrStreamUnprepared.
    if ((header.Status & kHeaderPrepared) == 0) return ErrStreamUnprepared;
    header.Status = 0;
    header.PreparedSrc = header.PreparedDst = nullptr;
    header.PreparedSrcLength = header.PreparedDstLength = 0;
    return Ok;
}

TMMResult acmStreamConvert(HAcmStream stream, TAcmStreamHeader& header, std::uint32_t flags)
{
    if (!ValidStream(stream)) return ErrInvalidHandle;
    if ((header.Status & kHeaderPrepared) == 0) return ErrStreamUnprepared;
    // Lengths may shrink after prepare but never grow. For example, with 4096 prepared for the
    // destination, a convert with 1024 is accepted and one with 8192 is rejected.
    if (header.Src != header.PreparedSrc || header.Dst != header.PreparedDst ||
        header.SrcLength > header.PreparedSrcLength || header.DstLength > header.PreparedDstLength)
        return ErrInvalidParam;
    TConverted done = stream->Codec->Convert({header.Src, header.SrcLength}, {header.Dst, header.DstLength});
    if (flags & kStreamConvertEnd) {
        // The drained output goes into what is left of the destination after the converted bytes.
        done.Produced += stream->Codec->Drain({header.Dst + done.Produced, header.DstLength - done.Produced});
    }
    header.SrcLengthUsed = static_cast<std::uint32_t>(done.Used);
    header.DstLengthUsed = static_cast<std::uint32_t>(done.Produced);
    // The header stays prepared, so it can be used for the next convert.
    header.Status |= kHeaderDone;
    return Ok;
}

TMMResult acmStreamReset(HAcmStream stream, std::uint32_t)
{
    if (!ValidStream(stream)) return ErrInvalidHandle;
    // The codec's state is cleared, and the handle stays open.
    stream->Codec->Reset();
    return Ok;
}

TMMResult acmStreamClose(HAcmStream stream, std::uint32_t)
{
    if (!ValidStream(stream)) return ErrInvalidHandle;
    // The handle leaves the set before it is deleted, and the codec goes with it.
    OpenStreams().erase(stream);
    delete stream;
    return Ok;
}

}  // namespace qvr
