/*
 * Streams for the single virtual device consume queued bytes on a 20 ms timer at the format's byte
 * rate times the speed option, and can append them to the system's capture buffer. Elapsed time
 * moves a fractional byte position that is cut to whole frames before the queue base class is told
 * how far consumption reached. Pausing and running dry stop the timer, and the clock restarts when
 * new bytes arrive.
 */
#include "audio/output/VirtualWaveOut.h"

#include "audio/output/QueuedWaveOut.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

namespace qvr {

const QString TVirtualWaveOutSystem::kDeviceName = QStringLiteral("Virtual output");

namespace {

class TVirtualStream final : public TQueuedWaveOut {
public:
    TVirtualStream(const TdeWaveFormat& format, TDone done, double speed, QByteArray* capture)
        : TQueuedWaveOut(format, std::move(done)), speed_(speed), capture_(capture)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }

    TMMResult Reset() override
    {
        timer_.stop();
        DropAll();
        // The next run counts from what the base class already holds as consumed, and PlayedMs
        // starts again from zero.
        position_ = Consumed();
        played_ = 0;
        return acm::Ok;
    }
    TMMResult Pause() override
    {
        if (!paused_) {
            // Accounts for the time up to the pause before freezing, so the paused interval is
            // never credited.
            Tick();
            paused_ = true;
            timer_.stop();
        }
        return acm::Ok;
    }
    TMMResult Restart() override
    {
        if (paused_) {
            paused_ = false;
            // Queued restarts the clock, so time spent paused is not counted; if nothing is
            // pending, the first tick stops the timer again.
            Queued();
        }
        return acm::Ok;
    }
    std::int64_t PlayedMs() const override { return played_ * 1000 / BytesPerSecond(); }

protected:
    void Queued() override
    {
        if (paused_ || timer_.isActive()) return;
        // An idle device starts its clock with the first new bytes.
        clock_.start();
        timer_.start();
    }

private:
    void Tick()
    {
        if (paused_) return;
        // At 11025 bytes per second with 1-byte frames and speed 1, 20 ms adds 220.5 bytes: 220
        // are consumed and the half byte carries over to the next tick.
        position_ += static_cast<double>(clock_.nsecsElapsed()) * 1e-9 * speed_ * static_cast<double>(BytesPerSecond());
        clock_.start();
        const std::int64_t frame = FrameBytes();
        const std::int64_t old = Consumed();
        // Rounds down to a whole frame: 3530.9 bytes with 4-byte frames reach 3528.
        std::int64_t reached = std::min(Written(), static_cast<std::int64_t>(std::floor(position_)) / frame * frame);
        // Once everything written is consumed, the position snaps back to it, so idle time does
        // not become credit that would swallow the next bytes at once.
        if (reached >= Written()) {
            reached = Written();
            position_ = static_cast<double>(reached);
        }
        if (reached > old) {
            if (capture_) {
                const qsizetype at = capture_->size();
                capture_->resize(at + (reached - old));
                CopyOut(old, reinterpret_cast<std::uint8_t*>(capture_->data()) + at, reached - old);
            }
            played_ += reached - old;
        }
        ConsumedUpTo(reached);
        if (Consumed() == Written()) timer_.stop();  // ran dry: idle until more comes
    }

    double speed_;
    QByteArray* capture_;
    QTimer timer_;
    QElapsedTimer clock_;
    double position_ = 0;  // bytes of the run consumed, with the fraction of a frame
    std::int64_t played_ = 0;
    bool paused_ = false;
};

}  // namespace

TVirtualWaveOutSystem::TVirtualWaveOutSystem(TVirtualWaveOutOptions options) : options_(options) {}

TMMResult TVirtualWaveOutSystem::OutputCaps(int device, TWaveDeviceCaps& caps)
{
    if (!Valid(device)) return acm::ErrBadDeviceId;
    caps = {};
    caps.Name = kDeviceName;
    caps.Channels = 2;
    caps.DriverVersion = 0x0100;
    // Without the volume option, no volume support is reported, which matches SetVolume and
    // GetVolume returning ErrNotSupported.
    caps.Support = kSupportSampleAccurate | (options_.Volume ? kSupportVolume | kSupportLRVolume : 0);
    return acm::Ok;
}

TMMResult TVirtualWaveOutSystem::InputCaps(int, TWaveDeviceCaps&)
{
    return acm::ErrBadDeviceId;
}

TMMResult TVirtualWaveOutSystem::SetVolume(int device, std::uint32_t volume)
{
    if (!Valid(device)) return acm::ErrBadDeviceId;
    if (!options_.Volume) return acm::ErrNotSupported;
    // The value is only kept for GetVolume; streams on this device never receive it, so neither
    // timing nor captured bytes change.
    volume_ = volume;
    return acm::Ok;
}

TMMResult TVirtualWaveOutSystem::GetVolume(int device, std::uint32_t& volume)
{
    if (!Valid(device)) return acm::ErrBadDeviceId;
    if (!options_.Volume) return acm::ErrNotSupported;
    volume = volume_;
    return acm::Ok;
}

TMMResult TVirtualWaveOutSystem::OpenPcm(int device, const TdeWaveFormat& format, TWaveOutStream::TDone done,
                                         std::unique_ptr<TWaveOutStream>& stream)
{
    if (!Valid(device)) return acm::ErrBadDeviceId;
    const int bits = format.BitsPerSample();
    // Accepts only 8- or 16-bit audio with one or two channels and a matching block size, for
    // example 16-bit stereo needs BlockAlign 4; AvgBytesPerSec is only checked for zero.
    if ((bits != 8 && bits != 16) || format.Channels() < 1 || format.Channels() > 2 || format.SamplesPerSec() == 0 ||
        format.BlockAlign() != format.Channels() * bits / 8 || format.AvgBytesPerSec() == 0)
        return acm::ErrBadFormat;
    // The stream keeps a raw pointer to captured_, so this system must outlive any capturing
    // stream.
    stream = std::make_unique<TVirtualStream>(format, std::move(done), options_.Speed,
                                              options_.Capture ? &captured_ : nullptr);
    return acm::Ok;
}

}  // namespace qvr
