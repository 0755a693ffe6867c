#pragma once
// TdeAudioConvertor: converts a stream of audio from FormatIn to FormatOut
// through the codec layer, pushed in with Convert in pieces of any size and
// handed out as whole blocks become available. When the layer cannot
// convert directly it chains up to three stages through PCM: decode,
// change the PCM, encode.

#include "audio/AudioDelegates.h"
#include "audio/MiniConvertor.h"
#include "audio/WaveFormat.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace qvr {

class TdeAudioConvertor : public QObject, public IdeAudioComponent {
    Q_OBJECT
public:
    // The converted audio; valid only until the next Convert or Close.
    using TAudioConvertedEvent = std::function<void(TdeAudioConvertor& sender, std::span<const std::uint8_t> audio)>;

    explicit TdeAudioConvertor(QObject* owner = nullptr);
    ~TdeAudioConvertor() override;

    // Changes take effect at the next Open.
    TdeWaveFormat& FormatIn() { return formatIn_; }
    const TdeWaveFormat& FormatIn() const { return formatIn_; }
    void SetFormatIn(const TdeWaveFormat& format) { formatIn_.Assign(format); }
    TdeWaveFormat& FormatOut() { return formatOut_; }
    const TdeWaveFormat& FormatOut() const { return formatOut_; }
    void SetFormatOut(const TdeWaveFormat& format) { formatOut_.Assign(format); }

    bool RequestRealTime() const { return requestRealTime_; }
    void SetRequestRealTime(bool value);  // not while active
    // Mask floating-point exceptions during codec calls (default on).
    bool Set8087FPUFlag() const { return maskFpu_; }
    void SetSet8087FPUFlag(bool value) { maskFpu_ = value; }

    bool Active() const { return active_; }
    void SetActive(bool value);
    // EACMConversionError: "Cannot perform this action while active.",
    // "Conversion not possible." or a codec-layer failure; a failed Open
    // leaves no stage open.
    void Open();
    // Audio held for an unfinished block is dropped, nothing is flushed.
    void Close();

    // Passes audio through the stages; the output goes to every attached
    // observer, then to OnAudioConverted.
    void Convert(std::span<const std::uint8_t> data);
    void Convert(const void* data, int size);
    // At the end of a whole recording: hands out what the stages still owe
    // for audio they took (a sample-rate change lags by its filter), so
    // nothing of it is lost at Close. Incomplete blocks stay dropped.
    void Flush();

    TAudioConvertedEvent OnAudioConverted;
    // Errors of observers while audio is handed out; unset, they propagate
    // out of Convert.
    TdeAudioSubject::TObserverErrorEvent OnObserverError;

    // Takes audio from another audio component (follows its format).
    QObject* AudioSource() const { return observer_.Source(); }
    void SetAudioSource(QObject* component) { observer_.SetSource(component); }

    IdeAudioSubject* AudioSubject() override { return &subject_; }
    IdeAudioObserver* AudioObserver() override { return &observer_; }

    // The chain while active: the formats (input, intermediates, output)
    // and one stage between each neighbouring pair.
    int ChainFormatCount() const { return static_cast<int>(chainFormats_.size()); }
    const TdeWaveFormat& ChainFormat(int index) const { return chainFormats_.at(static_cast<std::size_t>(index)); }
    int StageCount() const { return static_cast<int>(stages_.size()); }
    const TMiniConvertor& Stage(int index) const { return *stages_.at(static_cast<std::size_t>(index)); }
    std::span<const std::uint8_t> LastOutput() const { return lastOutput_; }

protected:
    // Audio from the source component.
    virtual void AudioReceived(IdeAudioSubject* subject, std::span<const std::uint8_t> data);
    // An observer's error while handing out audio.
    virtual void ObserverError(TdeAudioSubject& sender, IdeAudioObserver* observer, const std::exception& error,
                               bool& raiseException);

private:
    void BuildChain();
    void HandOut(std::span<const std::uint8_t> out);
    void FreeChain();
    bool CanConvert(const TdeWaveFormat& from, const TdeWaveFormat& to) const;
    TdeWaveFormat SuggestPcm(const TdeWaveFormat& copyOf, const TdeWaveFormat& source) const;

    TdeWaveFormat formatIn_;
    TdeWaveFormat formatOut_;
    bool requestRealTime_ = false;
    bool maskFpu_ = true;
    bool active_ = false;
    std::vector<TdeWaveFormat> chainFormats_;
    std::vector<std::unique_ptr<TMiniConvertor>> stages_;
    std::span<const std::uint8_t> lastOutput_;
    TdeAudioSubject subject_;
    TdeAudioObserver observer_;
};

}  // namespace qvr
