#pragma once
// Audio components hand audio to each other: a subject hands out what it
// produces to the observers attached to it; an observer takes audio from
// one source component. The delegates below carry that for their owner
// (the converter here, the wave output elsewhere).

#include "audio/WaveFormat.h"

#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <vector>

namespace qvr {

class IdeAudioObserver;

class IdeAudioSubject {
public:
    virtual ~IdeAudioSubject() = default;
    virtual void Attach(IdeAudioObserver* observer) = 0;
    virtual void Detach(IdeAudioObserver* observer) = 0;
    // The format of the audio handed out.
    virtual const TdeWaveFormat& GetFormat() const = 0;
};

class IdeAudioObserver {
public:
    virtual ~IdeAudioObserver() = default;
    virtual void AudioReceived(IdeAudioSubject* subject, std::span<const std::uint8_t> data) = 0;
};

// What an audio component offers: its subject and its observer, or null.
class IdeAudioComponent {
public:
    virtual ~IdeAudioComponent() = default;
    virtual IdeAudioSubject* AudioSubject() = 0;
    virtual IdeAudioObserver* AudioObserver() = 0;
};

class TdeAudioSubject final : public IdeAudioSubject {
public:
    // raiseException starts as RaiseException; the handler may clear it to
    // let the walk go on to the next observer.
    using TObserverErrorEvent = std::function<void(TdeAudioSubject& sender, IdeAudioObserver* observer,
                                                   const std::exception& error, bool& raiseException)>;

    TdeAudioSubject(QObject* owner, const TdeWaveFormat& format) : owner_(owner), format_(format) {}

    void Attach(IdeAudioObserver* observer) override;
    void Detach(IdeAudioObserver* observer) override;
    const TdeWaveFormat& GetFormat() const override { return format_; }

    // Calls every attached observer in order. An observer may detach itself
    // during the call without its successor being skipped.
    void HandOut(std::span<const std::uint8_t> data);

    int ObserverCount() const { return static_cast<int>(observers_.size()); }
    QObject* Owner() const { return owner_; }

    bool RaiseException = true;
    TObserverErrorEvent OnObserverError;

private:
    QObject* owner_;
    const TdeWaveFormat& format_;
    std::vector<IdeAudioObserver*> observers_;
};

class TdeAudioObserver final : public IdeAudioObserver {
public:
    using TReceive = std::function<void(IdeAudioSubject* subject, std::span<const std::uint8_t> data)>;

    TdeAudioObserver(QObject* owner, TReceive receive) : owner_(owner), receive_(std::move(receive)) {}
    ~TdeAudioObserver() override;
    TdeAudioObserver(const TdeAudioObserver&) = delete;
    TdeAudioObserver& operator=(const TdeAudioObserver&) = delete;

    void AudioReceived(IdeAudioSubject* subject, std::span<const std::uint8_t> data) override;

    QObject* Source() const { return source_; }
    // Takes audio from `component` (null: from nothing). Raises EACMError
    // when it is the owner itself or offers no audio subject. A source that
    // is destroyed leaves the observer without source.
    void SetSource(QObject* component);

private:
    static IdeAudioSubject* SubjectOf(QObject* component);

    QObject* owner_;
    TReceive receive_;
    QObject* source_ = nullptr;
    QMetaObject::Connection sourceGone_;
};

}  // namespace qvr
