#pragma once
// TdeAudioOut plays PCM audio on an output device. Its user opens it,
// queues buffers with QueueAudio and hears through OnAudioPlayed each time
// the device has finished one; the first BufferCount buffers after Open are
// held back so that playback starts with a reserve. Buffer memory comes
// from a pool reused from buffer to buffer. Device reports arrive as queued
// events of this object on the user-interface thread, in the order written.

#include "audio/AudioDelegates.h"
#include "audio/WaveFormat.h"
#include "audio/output/AudioPool.h"
#include "audio/output/WaveOutSystem.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qvr {

// What every audio device component has: the format, the active state with
// its events, the buffer pool and the headers in use.
class TdeAudioIO : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TdeAudioIO(QObject* owner = nullptr);
    ~TdeAudioIO() override;

    bool Active() const { return active_; }
    void SetActive(bool value) { value ? Open() : Close(); }
    // Nothing when already active. A failed device open leaves it inactive.
    void Open();
    // Nothing when not active.
    void Close();

    const TdeWaveFormat& Format() const { return format_; }
    void SetFormat(const TdeWaveFormat& format) { format_.Assign(format); }

    // Open once the owner has set the component up (Loaded), unless false.
    bool AutoOpen = true;
    void Loaded();

    std::uint8_t BufferCount() const { return bufferCount_; }
    virtual void SetBufferCount(std::uint8_t count) { bufferCount_ = count; }

    // The buffer memory (freed at every Open and Close).
    const TAudioPool& Pool() const { return pool_; }

    TNotifyEvent BeforeOpen;
    TNotifyEvent AfterOpen;
    TNotifyEvent BeforeClose;
    TNotifyEvent AfterClose;

protected:
    virtual void DeviceClose() = 0;
    virtual void DeviceOpen() = 0;

    TAudioPool& Blocks() { return pool_; }
    std::vector<TWaveHeader*>& HeadersInUse() { return inUse_; }

private:
    bool active_ = false;
    TdeWaveFormat format_;
    std::uint8_t bufferCount_ = 0;
    TAudioPool pool_;
    std::vector<TWaveHeader*> inUse_;
};

// An audio output that takes audio from an audio source and hands every
// finished buffer on to its observers.
class TdeAbstractAudioOut : public TdeAudioIO, public IdeAudioComponent {
    Q_OBJECT
public:
    explicit TdeAbstractAudioOut(QObject* owner = nullptr);

    virtual void QueueAudio(const void* data, std::uint32_t size) = 0;

    QObject* AudioSource() const { return observer_.Source(); }
    void SetAudioSource(QObject* component) { observer_.SetSource(component); }
    IdeAudioSubject* AudioSubject() override { return &subject_; }
    IdeAudioObserver* AudioObserver() override { return &observer_; }

    TdeAudioSubject::TObserverErrorEvent OnObserverError;

protected:
    // Queued while active, ignored otherwise.
    virtual void AudioReceived(IdeAudioSubject* subject, std::span<const std::uint8_t> data);
    virtual void ObserverError(TdeAudioSubject& sender, IdeAudioObserver* observer, const std::exception& error,
                               bool& raiseException);

    TdeAudioSubject& Subject() { return subject_; }

private:
    TdeAudioSubject subject_;
    TdeAudioObserver observer_;
};

class TdeCustomAudioOut : public TdeAbstractAudioOut {
    Q_OBJECT
public:
    // The finished buffer: it is released after the handler returns, so the
    // handler may write into it but must not keep it. The handler may call
    // QueueAudio and Close.
    using TBufferEvent = std::function<void(QObject* sender, std::uint8_t* audioData, std::uint32_t audioDataSize)>;

    explicit TdeCustomAudioOut(QObject* owner = nullptr);
    ~TdeCustomAudioOut() override;

    // Copies the audio into a pool buffer and queues it; the caller's buffer
    // may be reused at once. EACMAudioIOError when not active.
    void QueueAudio(const void* data, std::uint32_t size) override;

    // -1: the system's default output.
    std::int8_t DeviceNumber() const { return deviceNumber_; }
    // 0: no limit. EACMAudioIOError while active.
    std::uint32_t MaximumBuffers() const { return maximumBuffers_; }
    void SetMaximumBuffers(std::uint32_t value);
    // During OnAudioPlayed: the other buffers written and not yet reported.
    std::uint32_t Outstanding() const { return outstanding_; }
    bool Paused() const { return paused_; }
    // Nothing when not active.
    virtual void SetPaused(bool value);
    // Milliseconds of audio the device has played since Open.
    std::int64_t PlayedMs() const;

    TBufferEvent OnAudioPlayed;

protected:
    void DeviceOpen() override;
    void DeviceClose() override;
    virtual void BufferPlayed(TWaveHeader& header);

private:
    void Notification(unsigned handle, TWaveHeader* header);
    void WriteToDevice(TWaveHeader* header);
    void Release(TWaveHeader* header);

    std::int8_t deviceNumber_ = TWaveOutSystem::kDefaultDevice;
    std::uint32_t maximumBuffers_ = 0;
    bool paused_ = false;
    std::vector<TWaveHeader*> pending_;
    std::uint8_t holdBack_ = 0;
    std::uint32_t outstanding_ = 0;
    std::unique_ptr<TWaveOutStream> device_;
    unsigned handle_ = 0;  // 0: none; each open gets a new one
};

class TdeAudioOut final : public TdeCustomAudioOut {
    Q_OBJECT
public:
    using TdeCustomAudioOut::TdeCustomAudioOut;
};

}  // namespace qvr
