/*
 * Runs a chain of TMiniConvertor stages that carries audio from formatIn_ to formatOut_. Open
 * builds the chain from codec-layer queries and then opens each stage. Convert and Flush pass
 * bytes through the stages in order, and HandOut sends the last stage's output to the subject's
 * observers and then to OnAudioConverted. Audio from a source component arrives through observer_,
 * and the chain is reopened when that audio's format differs.
 */
#include "audio/AudioConvertor.h"

#include "audio/AcmErrors.h"

namespace qvr {

namespace {

[[noreturn]] void WrongState(bool active)
{
    throw EACMConversionError(active ? QStringLiteral("Cannot perform this action while active.")
                                     : QStringLiteral("Cannot perform this action while not active."));
}

[[noreturn]] void NotPossible()
{
    throw EACMConversionError(QStringLiteral("Conversion not possible."));
}

}  // namespace

TdeAudioConvertor::TdeAudioConvertor(QObject* owner)
    : QObject(owner),
      subject_(this, formatOut_),
      observer_(this, [this](IdeAudioSubject* subject, std::span<const std::uint8_t> data) { AudioReceived(subject, data); })
{
    subject_.OnObserverError = [this](TdeAudioSubject& sender, IdeAudioObserver* observer, const std::exception& error,
                                      bool& raise) { ObserverError(sender, observer, error, raise); };
}

TdeAudioConvertor::~TdeAudioConvertor()
{
    // Unlike Close, being inactive is no error here, so destruction never raises WrongState.
    if (active_) {
        active_ = false;
        lastOutput_ = {};
        FreeChain();
    }
}

void TdeAudioConvertor::SetRequestRealTime(bool value)
{
    if (active_) WrongState(true);
    requestRealTime_ = value;
}

void TdeAudioConvertor::SetActive(bool value)
{
    if (value == active_) return;
    if (value) {
        Open();
    } else {
        Close();
    }
}

void TdeAudioConvertor::Open()
{
    if (active_) WrongState(true);
    try {
        BuildChain();
        // If the chain fails to build or any stage fails to open, every stage is freed before the
        // error goes on. active_ turns true only after all stages are open.
        for (auto& stage : stages_) stage->Open(requestRealTime_);
    } catch (...) {
        FreeChain();
        throw;
    }
    active_ = true;
}

void TdeAudioConvertor::Close()
{
    if (!active_) WrongState(false);
    active_ = false;
    // The last output pointed into a stage's buffer, which FreeChain releases.
    lastOutput_ = {};
    FreeChain();
}

void TdeAudioConvertor::FreeChain()
{
    for (auto& stage : stages_) {
        if (stage->Active()) stage->Close();
    }
    stages_.clear();
    chainFormats_.clear();
}

bool TdeAudioConvertor::CanConvert(const TdeWaveFormat& from, const TdeWaveFormat& to) const
{
    return acmStreamOpen(nullptr, nullptr, from.Bytes(), to.Bytes(),
                         acm::kStreamOpenQuery | (requestRealTime_ ? 0 : acm::kStreamOpenNonRealTime)) == acm::Ok;
}

TdeWaveFormat TdeAudioConvertor::SuggestPcm(const TdeWaveFormat& copyOf, const TdeWaveFormat& source) const
{
    TdeWaveFormat pcm(copyOf);
    pcm.SetFormatTag(acm::TagPcm);
    // The suggest call overwrites pcm, which starts as a copy of copyOf with the PCM tag, with the
    // PCM format the layer pairs with source.
    AcmCheck<EACMConversionError>(acmFormatSuggest(nullptr, source.Bytes(),
                                                   {pcm.WaveFormatEx(), TdeWaveFormat::kSize}, acm::kFormatSuggestTag));
    return pcm;
}

void TdeAudioConvertor::BuildChain()
{
    FreeChain();
    const TdeWaveFormat& from = formatIn_;
    const TdeWaveFormat& to = formatOut_;
    chainFormats_.push_back(from);
    // Example: if from to to is refused, p1 is the PCM that from decodes to. If p1 to to is also
    // refused, p2 is the PCM that to encodes from, giving the formats from, p1, p2, to and three
    // stages. A direct conversion gives two formats and one stage.
    if (!CanConvert(from, to)) {
        // Through the PCM that the input decodes to...
        const TdeWaveFormat p1 = SuggestPcm(from, from);
        if (!CanConvert(from, p1)) NotPossible();
        // An intermediate equal to a neighbour is left out, so no stage converts a format into
        // itself.
        if (!p1.IsEqual(from) && !p1.IsEqual(to)) chainFormats_.push_back(p1);
        if (!CanConvert(p1, to)) {
            // ... and the PCM that the output encodes from.
            const TdeWaveFormat p2 = SuggestPcm(p1, to);
            if (!CanConvert(p1, p2) || !CanConvert(p2, to)) NotPossible();
            if (!p2.IsEqual(p1) && !p2.IsEqual(to)) chainFormats_.push_back(p2);
        }
    }
    chainFormats_.push_back(to);
    for (std::size_t i = 0; i + 1 < chainFormats_.size(); ++i)
        stages_.push_back(std::make_unique<TMiniConvertor>(chainFormats_[i], chainFormats_[i + 1]));
}

void TdeAudioConvertor::Convert(const void* data, int size)
{
    Convert({static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size > 0 ? size : 0)});
}

void TdeAudioConvertor::Convert(std::span<const std::uint8_t> data)
{
    if (!active_) WrongState(false);
    const std::uint8_t* bytes = data.data();
    int size = static_cast<int>(data.size());
    for (auto& stage : stages_) {
        size = stage->Convert(bytes, size, maskFpu_, acm::kStreamConvertBlockAlign);
        // Zero means the stage is still holding bytes short of a block, so nothing is handed out
        // this time.
        if (size == 0) return;
        bytes = stage->Destination();
    }
    HandOut({bytes, static_cast<std::size_t>(size)});
}

void TdeAudioConvertor::Flush()
{
    if (!active_) WrongState(false);
    // What each stage owes runs through the stages after it.
    for (std::size_t i = 0; i < stages_.size(); ++i) {
        for (;;) {
            // The end flag makes a stage convert what it still holds. Stages are drained in order,
            // so each one's leftovers reach the later stages before those are drained in turn.
            int size = stages_[i]->Convert(nullptr, 0, maskFpu_, acm::kStreamConvertBlockAlign | acm::kStreamConvertEnd);
            if (size == 0) break;
            const std::uint8_t* bytes = stages_[i]->Destination();
            for (std::size_t j = i + 1; j < stages_.size() && size > 0; ++j) {
                size = stages_[j]->Convert(bytes, size, maskFpu_, acm::kStreamConvertBlockAlign);
                bytes = stages_[j]->Destination();
            }
            if (size > 0) HandOut({bytes, static_cast<std::size_t>(size)});
        }
    }
}

void TdeAudioConvertor::HandOut(std::span<const std::uint8_t> out)
{
    // This is set before the observers run, so they and OnAudioConverted can read LastOutput.
    lastOutput_ = out;
    subject_.HandOut(out);
    if (OnAudioConverted) OnAudioConverted(*this, out);
}

void TdeAudioConvertor::AudioReceived(IdeAudioSubject* subject, std::span<const std::uint8_t> data)
{
    // Example: when a source switches formats, the chain is closed, the new format is adopted as
    // formatIn_, and the chain is reopened before converting. While inactive, the first audio
    // opens the chain.
    if (active_ && subject->GetFormat().IsEqual(formatIn_)) {
        Convert(data);
        return;
    }
    if (active_) Close();
    formatIn_.Assign(subject->GetFormat());
    Open();
    Convert(data);
}

void TdeAudioConvertor::ObserverError(TdeAudioSubject& sender, IdeAudioObserver* observer, const std::exception& error,
                                      bool& raiseException)
{
    if (OnObserverError) OnObserverError(sender, observer, error, raiseException);
}

}  // namespace qvr
