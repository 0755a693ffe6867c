/*
 * Hands audio between components. A subject keeps an ordered list of observers and calls each with
 * every piece of audio. An observer attaches itself to one source component's subject and forwards
 * what arrives to its owner's callback.
 */
#include "audio/AudioDelegates.h"

#include "audio/AcmErrors.h"

#include <algorithm>

namespace qvr {

void TdeAudioSubject::Attach(IdeAudioObserver* observer)
{
    // Null, and an observer that is already attached, are ignored, so each observer is called once
    // per hand-out.
    if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TdeAudioSubject::Detach(IdeAudioObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void TdeAudioSubject::HandOut(std::span<const std::uint8_t> data)
{
    std::size_t position = 0;
    while (position < observers_.size()) {
        IdeAudioObserver* observer = observers_[position];
        try {
            observer->AudioReceived(this, data);
        } catch (const std::exception& error) {
            bool raise = RaiseException;
            if (OnObserverError) OnObserverError(*this, observer, error, raise);
            // The rethrow carries the observer's original exception out of HandOut, so the
            // observers after it miss this piece.
            if (raise) throw;
        }
        // If the observer detached itself, its successor has moved into this slot, so the position
        // stays where it is.
        if (position < observers_.size() && observers_[position] == observer) ++position;
    }
}

TdeAudioObserver::~TdeAudioObserver()
{
    if (IdeAudioSubject* subject = SubjectOf(source_)) subject->Detach(this);
    QObject::disconnect(sourceGone_);
}

void TdeAudioObserver::AudioReceived(IdeAudioSubject* subject, std::span<const std::uint8_t> data)
{
    if (receive_) receive_(subject, data);
}

IdeAudioSubject* TdeAudioObserver::SubjectOf(QObject* component)
{
    auto* audio = dynamic_cast<IdeAudioComponent*>(component);
    return audio != nullptr ? audio->AudioSubject() : nullptr;
}

void TdeAudioObserver::SetSource(QObject* component)
{
    // Both checks come before the old source is dropped, so a refused component leaves the current
    // source in place.
    if (component != nullptr && component == owner_)
        throw EACMError(QStringLiteral("Component cannot observe itself."));
    IdeAudioSubject* subject = SubjectOf(component);
    if (component != nullptr && subject == nullptr)
        throw EACMError(QStringLiteral("The selected component is not an audio subject."));
    if (IdeAudioSubject* old = SubjectOf(source_)) old->Detach(this);
    QObject::disconnect(sourceGone_);
    source_ = component;
    if (component == nullptr) return;
    // The source's own destructor has run when this arrives: forget it
    // without touching it.
    sourceGone_ = QObject::connect(component, &QObject::destroyed, [this] { source_ = nullptr; });
    subject->Attach(this);
}

}  // namespace qvr
