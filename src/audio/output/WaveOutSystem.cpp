/*
 * Holds the shared parts of wave output: header preparation, the format mapper and the installed
 * system. Open passes PCM straight to OpenPcm. Other formats get a PCM target from the codec layer
 * and a TMappedStream, which decodes each written header into its own PCM buffer for an inner PCM
 * stream and turns that stream's done reports back into the caller's headers. The installed system
 * lives in one function-local static, filled on first use by WaveOutSystem and replaced by
 * SetWaveOutSystem.
 */
#include "audio/output/WaveOutSystem.h"

#include "audio/AcmErrors.h"
#include "audio/AudioConvertor.h"
#include "audio/acm/Acm.h"
#include "audio/output/SinkWaveOut.h"
#include "audio/output/VirtualWaveOut.h"

#include <list>
#include <vector>

namespace qvr {

TMMResult TWaveOutStream::Prepare(TWaveHeader& header)
{
    // A null buffer is refused only when it claims bytes; a zero-length header without data
    // prepares fine, as happens in the mapper when a header decodes to nothing.
    if (!header.Data && header.BufferLength > 0) return acm::ErrInvalidParam;
    header.Flags |= kHeaderPrepared;
    return acm::Ok;
}

TMMResult TWaveOutStream::Unprepare(TWaveHeader& header)
{
    if (header.Flags & kHeaderInQueue) return acm::ErrStillPlaying;
    header.Flags &= ~kHeaderPrepared;
    return acm::Ok;
}

namespace {

// The format mapper: decodes each header to PCM on its way to a PCM stream
// and reports it done when the PCM made of it has been played.
class TMappedStream final : public TWaveOutStream {
public:
    TMappedStream(const TdeWaveFormat& format, const TdeWaveFormat& pcm, TDone done) : done_(std::move(done))
    {
        converter_.SetFormatIn(format);
        converter_.SetFormatOut(pcm);
        converter_.Open();
        converter_.OnAudioConverted = [this](TdeAudioConvertor&, std::span<const std::uint8_t> audio) {
            converted_.insert(converted_.end(), audio.begin(), audio.end());
        };
    }

    // Done reports of the PCM stream.
    TDone InnerDone()
    {
        return [this](TWaveHeader* inner) {
            // A linear search over entries in write order; because the inner stream reports in
            // order, the match is normally the first entry. A header with no matching entry is
            // ignored.
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (&it->Inner != inner) continue;
                TWaveHeader* outer = it->Outer;
                entries_.erase(it);
                outer->Flags = (outer->Flags & ~kHeaderInQueue) | kHeaderDone;
                done_(outer);
                return;
            }
        };
    }
    void SetInner(std::unique_ptr<TWaveOutStream> inner) { inner_ = std::move(inner); }

    TMMResult Write(TWaveHeader& header) override
    {
        if (!(header.Flags & kHeaderPrepared)) return acm::ErrUnprepared;
        converted_.clear();
        try {
            converter_.Convert(header.Data, static_cast<int>(header.BufferLength));
        } catch (const EACMError&) {
            return acm::ErrNotPossible;
        }
        TEntry& e = entries_.emplace_back();
        e.Outer = &header;
        // The swap hands the decoded bytes to the entry without copying and leaves converted_
        // holding the entry's empty buffer for the next write.
        e.Pcm.swap(converted_);
        e.Inner.Data = e.Pcm.data();
        e.Inner.BufferLength = static_cast<std::uint32_t>(e.Pcm.size());
        inner_->Prepare(e.Inner);
        const TMMResult r = inner_->Write(e.Inner);
        if (r != acm::Ok) {
            // On refusal the entry is dropped and the caller's header keeps its flags unchanged.
            entries_.pop_back();
            return r;
        }
        header.Flags = (header.Flags & ~kHeaderDone) | kHeaderInQueue;
        return acm::Ok;
    }
    TMMResult Reset() override
    {
        // The inner reset reports its held headers through InnerDone, which marks the matching
        // outer headers done before the decoder state is discarded.
        const TMMResult r = inner_->Reset();
        // What the decoder held belongs to the headers just dropped.
        converter_.Close();
        converter_.Open();
        return r;
    }
    TMMResult Pause() override { return inner_->Pause(); }
    TMMResult Restart() override { return inner_->Restart(); }
    std::int64_t PlayedMs() const override { return inner_->PlayedMs(); }

private:
    struct TEntry {
        TWaveHeader* Outer = nullptr;
        TWaveHeader Inner;
        std::vector<std::uint8_t> Pcm;
    };

    TDone done_;
    TdeAudioConvertor converter_;
    std::vector<std::uint8_t> converted_;
    std::list<TEntry> entries_;  // stable addresses for the PCM stream
    // Declared last so it is destroyed first, before entries_, whose headers and PCM it may still
    // point to.
    std::unique_ptr<TWaveOutStream> inner_;
};

std::unique_ptr<TWaveOutSystem>& Installed()
{
    static std::unique_ptr<TWaveOutSystem> system;
    return system;
}

}  // namespace

TWaveOutSystem::TWaveOutSystem()
{
    static unsigned last = 0;
    // Serials start at 1, and each new system of any kind takes the next one.
    serial_ = ++last;
}

TMMResult TWaveOutSystem::Open(int device, const TdeWaveFormat& format, bool mapped, TWaveOutStream::TDone done,
                               std::unique_ptr<TWaveOutStream>& stream)
{
    if (format.FormatTag() == acm::TagPcm) return OpenPcm(device, format, std::move(done), stream);
    if (!mapped) return acm::ErrBadFormat;
    TdeWaveFormat pcm(format);
    pcm.SetFormatTag(acm::TagPcm);
    // The codec layer fills in the rest of a PCM format while the tag stays fixed; if it suggests
    // none, the format is refused.
    if (acmFormatSuggest(nullptr, format.Bytes(), {pcm.WaveFormatEx(), TdeWaveFormat::kSize}, acm::kFormatSuggestTag) !=
        acm::Ok)
        return acm::ErrBadFormat;
    std::unique_ptr<TMappedStream> mapper;
    try {
        mapper = std::make_unique<TMappedStream>(format, pcm, std::move(done));
    } catch (const EACMError&) {
        // Building the mapper opens the converter, which throws when it cannot convert the pair.
        return acm::ErrBadFormat;
    }
    std::unique_ptr<TWaveOutStream> inner;
    // The inner stream reports to the mapper, not to the caller. On failure the mapper and the
    // caller's callback moved into it are destroyed, and stream is left untouched.
    const TMMResult r = OpenPcm(device, pcm, mapper->InnerDone(), inner);
    if (r != acm::Ok) return r;
    mapper->SetInner(std::move(inner));
    stream = std::move(mapper);
    return acm::Ok;
}

TWaveOutSystem& WaveOutSystem()
{
    std::unique_ptr<TWaveOutSystem>& system = Installed();
    if (!system) {
        if (qEnvironmentVariable("QVR_AUDIO_OUTPUT") == QLatin1String("virtual"))
            system = std::make_unique<TVirtualWaveOutSystem>();
        else if (TSinkWaveOutSystem::ServerAvailable())
            system = std::make_unique<TSinkWaveOutSystem>();
        else
            system = std::make_unique<TVirtualWaveOutSystem>(TVirtualWaveOutOptions{.Volume = false});
    }
    return *system;
}

void SetWaveOutSystem(std::unique_ptr<TWaveOutSystem> system)
{
    // Destroys the previous system, so references returned earlier by WaveOutSystem no longer
    // refer to a live object.
    Installed() = std::move(system);
}

}  // namespace qvr
