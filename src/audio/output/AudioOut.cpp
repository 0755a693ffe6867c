/*
 * Implements the component base that tracks the active state and buffer pool, the output base
 * wired to an audio source and to observers, and the concrete output that plays queued buffers.
 * QueueAudio copies each buffer into pool memory, prepares a header for it and either holds it in
 * pending_ (the first BufferCount after an open) or writes the held ones followed by it. Device
 * completions come back as queued calls to Notification, which hands the buffer to subject
 * observers and OnAudioPlayed and then returns its memory to the pool. Each open takes a fresh
 * nonzero handle, so reports belonging to an earlier open are ignored.
 */
#include "audio/output/AudioOut.h"

#include "audio/AcmErrors.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qvr {

namespace {

// true selects the message for an action refused because the component is active.
[[noreturn]] void WrongState(bool active)
{
    throw EACMAudioIOError(active ? QStringLiteral("Cannot perform this action while active.")
                                  : QStringLiteral("Cannot perform this action while not active."));
}

// Removes only the first match and returns whether the header was listed at all.
bool Remove(std::vector<TWaveHeader*>& list, TWaveHeader* header)
{
    const auto it = std::find(list.begin(), list.end(), header);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

// --- TdeAudioIO -----------------------------------------------------------------

TdeAudioIO::TdeAudioIO(QObject* owner) : QObject(owner) {}

TdeAudioIO::~TdeAudioIO() = default;

void TdeAudioIO::Loaded()
{
    if (AutoOpen) Open();
}

void TdeAudioIO::Open()
{
    if (active_) return;
    // Buffers of a previous run are dropped before the device opens; if DeviceOpen throws, active_
    // stays false and AfterOpen does not run.
    pool_.Free();
    if (BeforeOpen) BeforeOpen(this);
    DeviceOpen();
    active_ = true;
    if (AfterOpen) AfterOpen(this);
}

void TdeAudioIO::Close()
{
    if (!active_) return;
    if (BeforeClose) BeforeClose(this);
    // The device is closed before the pool is freed, because DeviceClose still unprepares headers
    // whose memory lives in the pool.
    DeviceClose();
    pool_.Free();
    active_ = false;
    if (AfterClose) AfterClose(this);
}

// --- TdeAbstractAudioOut --------------------------------------------------------

TdeAbstractAudioOut::TdeAbstractAudioOut(QObject* owner)
    : TdeAudioIO(owner),
      subject_(this, Format()),
      observer_(this, [this](IdeAudioSubject* subject, std::span<const std::uint8_t> data) {
          AudioReceived(subject, data);
      })
{
    // Observer errors raised by the subject are routed through the virtual ObserverError, which by
    // default forwards them to this component's OnObserverError.
    subject_.OnObserverError = [this](TdeAudioSubject& sender, IdeAudioObserver* observer, const std::exception& error,
                                      bool& raise) { ObserverError(sender, observer, error, raise); };
}

void TdeAbstractAudioOut::AudioReceived(IdeAudioSubject*, std::span<const std::uint8_t> data)
{
    // Audio that arrives from the source while closed is dropped silently, whereas a direct
    // QueueAudio call while closed raises.
    if (Active()) QueueAudio(data.data(), static_cast<std::uint32_t>(data.size()));
}

void TdeAbstractAudioOut::ObserverError(TdeAudioSubject& sender, IdeAudioObserver* observer,
                                        const std::exception& error, bool& raiseException)
{
    // Without a handler, raiseException keeps whatever value the subject passed in.
    if (OnObserverError) OnObserverError(sender, observer, error, raiseException);
}

// --- TdeCustomAudioOut ----------------------------------------------------------

TdeCustomAudioOut::TdeCustomAudioOut(QObject* owner) : TdeAbstractAudioOut(owner) {}

TdeCustomAudioOut::~TdeCustomAudioOut()
{
    // Cleared so that the close done by the destructor runs no Before/AfterClose handlers.
    BeforeClose = nullptr;
    AfterClose = nullptr;
    // Errors are swallowed because a destructor must not throw.
    try {
        Close();
    } catch (const std::exception&) {
        // Going away: the device is closed as far as it will close.
    }
}

void TdeCustomAudioOut::SetMaximumBuffers(std::uint32_t value)
{
    if (Active()) WrongState(true);
    maximumBuffers_ = value;
}

std::int64_t TdeCustomAudioOut::PlayedMs() const
{
    // 0 while no device is open.
    return device_ ? device_->PlayedMs() : 0;
}

void TdeCustomAudioOut::DeviceOpen()
{
    outstanding_ = 0;
    device_.reset();
    handle_ = 0;
    // The first BufferCount queued buffers are held back; with BufferCount 0 every buffer is
    // written at once.
    holdBack_ = BufferCount();
    // The system converts a format the device does not play itself.
    int device = deviceNumber_;
    // Only the default device with a non-PCM format goes through the mapper, which is then opened
    // as device 0 with mapped set.
    const bool mapped = device == TWaveOutSystem::kDefaultDevice && Format().FormatTag() != acm::TagPcm;
    if (mapped) device = 0;
    static unsigned lastHandle = 0;
    // Handles count up across all instances and skip 0 on wrap-around, because 0 means no open
    // device.
    const unsigned handle = ++lastHandle == 0 ? ++lastHandle : lastHandle;
    // Reports travel as queued events, so they arrive after the call that
    // caused them and can be told apart from those of a device closed since.
    auto done = [this, handle](TWaveHeader* header) {
        // The header travels as a raw pointer; Notification checks the handle before touching it,
        // since a Close in between may already have returned that header to the pool.
        QMetaObject::invokeMethod(this, [this, handle, header] { Notification(handle, header); }, Qt::QueuedConnection);
    };
    AcmCheck<EACMAudioOutError>(WaveOutSystem().Open(device, Format(), mapped, done, device_),
                                QStringLiteral("Error opening audio device for output."));
    // handle_ is set only after the open has succeeded, so a failed open leaves it 0 and any stray
    // report is ignored.
    handle_ = handle;
    paused_ = false;
}

void TdeCustomAudioOut::DeviceClose()
{
    // Reset stops playback; the done reports it causes arrive as queued events after handle_ is
    // cleared below, so Notification ignores them.
    if (device_) AcmCheck<EACMAudioOutError>(device_->Reset(), QStringLiteral("Error closing output device."));
    // The reset's reports come later and find the device closed.
    while (!pending_.empty()) Release(pending_.back());
    while (!HeadersInUse().empty()) Release(HeadersInUse().back());
    device_.reset();
    handle_ = 0;
    paused_ = false;
}

void TdeCustomAudioOut::QueueAudio(const void* data, std::uint32_t size)
{
    if (!Active()) WrongState(false);
    if (size == 0) return;
    // Once the reserve has been written and MaximumBuffers is set, audio beyond that many
    // unreported buffers is dropped: with a limit of 4 and 4 outstanding, a fifth buffer is
    // discarded.
    if (holdBack_ == 0 && maximumBuffers_ != 0 && outstanding_ >= maximumBuffers_) return;
    // The header is constructed in a pool block of its own, so Release can return it to the pool
    // just like the data block.
    TWaveHeader* header = new (Blocks().Take(sizeof(TWaveHeader))) TWaveHeader{};
    HeadersInUse().push_back(header);
    header->Data = Blocks().Take(size);
    std::memcpy(header->Data, data, size);
    header->BufferLength = size;
    header->Loops = 1;
    // Prepared before the hold-back test, so held headers are prepared too and Release unprepares
    // both kinds alike.
    AcmCheck<EACMAudioOutError>(device_->Prepare(*header), QStringLiteral("Error preparing output header."));
    if (holdBack_ > 0) {
        pending_.push_back(header);
        --holdBack_;
        return;
    }
    // pending_ is emptied before any write, and the held headers stay in HeadersInUse, so Close
    // can still release them if a write throws.
    std::vector<TWaveHeader*> held;
    held.swap(pending_);
    // Held buffers go first, keeping the order in which they were queued.
    for (TWaveHeader* h : held) WriteToDevice(h);
    WriteToDevice(header);
}

void TdeCustomAudioOut::WriteToDevice(TWaveHeader* header)
{
    AcmCheck<EACMAudioOutError>(device_->Write(*header), QStringLiteral("Error playing buffer."));
    // Decremented again in Notification when the device reports the buffer played.
    ++outstanding_;
}

void TdeCustomAudioOut::SetPaused(bool value)
{
    if (!Active()) return;
    if (value)
        AcmCheck<EACMAudioOutError>(device_->Pause(),
                                    QStringLiteral("An error occurred whilst trying to pause an output device"));
    else
        AcmCheck<EACMAudioOutError>(device_->Restart(),
                                    QStringLiteral("An error occurred whilst trying to restart an output device"));
    // paused_ changes only after the device call has succeeded.
    paused_ = value;
}

void TdeCustomAudioOut::Notification(unsigned handle, TWaveHeader* header)
{
    if (handle == 0 || handle != handle_) return;  // a device closed since
    // Guarded so a report beyond the count cannot wrap the unsigned counter.
    if (outstanding_ > 0) --outstanding_;
    try {
        if (Active()) BufferPlayed(*header);
    } catch (...) {
        // A throwing handler still has its buffer released, unless it closed or reopened the
        // output and so changed handle_.
        if (handle == handle_) Release(header);
        throw;
    }
    // A handler that closed the output has released every header already.
    if (handle == handle_) Release(header);
}

void TdeCustomAudioOut::BufferPlayed(TWaveHeader& header)
{
    // Observers see the data first, then OnAudioPlayed; both get the same pool memory, which is
    // reused once this returns.
    Subject().HandOut({header.Data, header.BufferLength});
    if (OnAudioPlayed) OnAudioPlayed(this, header.Data, header.BufferLength);
}

void TdeCustomAudioOut::Release(TWaveHeader* header)
{
    // A header in neither list was released already, for instance by a Close inside a handler, so
    // a second release does nothing.
    const bool inUse = std::find(HeadersInUse().begin(), HeadersInUse().end(), header) != HeadersInUse().end();
    const bool pending = std::find(pending_.begin(), pending_.end(), header) != pending_.end();
    if (!inUse && !pending) return;
    // The header is unprepared before its memory goes back to the pool.
    AcmCheck<EACMAudioOutError>(device_->Unprepare(*header), QStringLiteral("Error unpreparing output header."));
    Remove(HeadersInUse(), header);
    Remove(pending_, header);
    if (header->Data) Blocks().Return(header->Data);
    // The header block goes back last; both blocks are then free for the next Take.
    Blocks().Return(reinterpret_cast<std::uint8_t*>(header));
}

}  // namespace qvr
