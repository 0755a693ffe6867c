/*
 * Implements the wave output system over Qt Multimedia: each open output becomes a TSinkStream
 * that owns one QAudioSink in push mode, started on open and again on the first write after a
 * reset. A timer and the sink's state signal both drive Pump, which pushes queued bytes into the
 * sink as space frees up and turns the sink's processed time into a consumed offset in the queued
 * run. The system object keeps the device lists with the default device first, a volume for each
 * device id, and the open streams, so that a volume change reaches them.
 */
#include "audio/output/SinkWaveOut.h"

#include "audio/output/QueuedWaveOut.h"

#include <QAudioSink>
#include <QMediaDevices>
#include <QScopedValueRollback>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace qvr {

namespace {

// A sink buffer of 500 ms pushed every 50 ms does not run dry when a busy
// machine holds the program up, and wakes the program seldom; a pause or a
// stop still takes effect at once.
constexpr int kFeedMs = 50;
// For 16-bit stereo at 44100 Hz (176400 bytes a second) the sink buffer is 88200 bytes.
constexpr int kSinkBufferMs = 500;

// 8-bit audio goes to the server as 16-bit: where a stream runs dry the
// server fills in zero bytes, which in unsigned 8-bit are a full-scale buzz.
bool ToSinkFormat(const TdeWaveFormat& f, QAudioFormat& out)
{
    // 8-bit audio is declared as Int16 because Push widens it; sizes other than 8, 16 and 32 bits
    // are refused.
    switch (f.BitsPerSample()) {
    case 8:
    case 16: out.setSampleFormat(QAudioFormat::Int16); break;
    case 32: out.setSampleFormat(QAudioFormat::Int32); break;
    default: return false;
    }
    out.setChannelCount(f.Channels());
    out.setSampleRate(static_cast<int>(f.SamplesPerSec()));
    // Only packed frames are accepted: 16-bit stereo needs a BlockAlign of 4.
    return f.Channels() > 0 && f.SamplesPerSec() > 0 &&
           f.BlockAlign() == f.Channels() * f.BitsPerSample() / 8 && f.AvgBytesPerSec() > 0;
}

TWaveDeviceCaps CapsOf(const QAudioDevice& d, std::uint32_t support)
{
    TWaveDeviceCaps caps;
    caps.Name = d.description().left(31);
    // A device reporting no channels is listed with 1.
    caps.Channels = static_cast<std::uint16_t>(std::clamp(d.maximumChannelCount(), 1, 0xFFFF));
    // The driver version carries the Qt version the program is built with, major in the high byte.
    caps.DriverVersion = static_cast<std::uint16_t>((QT_VERSION_MAJOR << 8) | QT_VERSION_MINOR);
    caps.Support = support;
    return caps;
}

}  // namespace

// One QAudioSink in push mode. The sink's processed time says how much of
// what was pushed the server has consumed; when the sink runs dry
// (IdleState) everything pushed has been played.
class TSinkStream final : public TQueuedWaveOut {
public:
    TSinkStream(TSinkWaveOutSystem& system, const QAudioDevice& device, const QAudioFormat& sinkFormat,
                const TdeWaveFormat& format, TDone done, double volume)
        : TQueuedWaveOut(format, std::move(done)), system_(system), device_(device), sinkFormat_(sinkFormat),
          volume_(volume)
    {
        timer_.setInterval(kFeedMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Pump(); });
        // Registered so the system's SetVolume can reach this stream; the destructor removes it
        // again.
        system_.open_.push_back(this);
    }
    ~TSinkStream() override
    {
        std::erase(system_.open_, this);
        Stop();
    }

    const QAudioDevice& Device() const { return device_; }

    TMMResult Start()
    {
        // A new sink for each start; its buffer size is set before start() so that it applies.
        sink_ = std::make_unique<QAudioSink>(device_, sinkFormat_);
        sink_->setVolume(volume_);
        sink_->setBufferSize(sinkFormat_.bytesForDuration(kSinkBufferMs * 1000));
        QObject::connect(sink_.get(), &QAudioSink::stateChanged, sink_.get(), [this](QAudio::State state) {
            // Idle after playing: the sink ran dry, all that was pushed is played.
            if (state == QAudio::IdleState && pushed_ > base_) dry_ = true;
            Pump();
        });
        io_ = sink_->start();
        if (!io_ || sink_->error() != QAudio::NoError) {
            Stop();
            return acm::ErrAllocated;
        }
        // The sink's processed time starts from zero, so base_ anchors it at the run offset where
        // this sink begins.
        base_ = Consumed();
        pushed_ = base_;
        return acm::Ok;
    }

    TMMResult Write(TWaveHeader& header) override
    {
        // Once the server is lost every write fails; Reset does not clear lost_.
        if (lost_) return acm::ErrNotEnabled;
        // The first write after a Reset starts a new sink.
        if (!sink_) {
            const TMMResult r = Start();
            if (r != acm::Ok) return r;
        }
        return TQueuedWaveOut::Write(header);
    }
    TMMResult Reset() override
    {
        Stop();
        // Stop has just added the sink's time into playedMsBase_; clearing it makes PlayedMs start
        // again from zero.
        playedMsBase_ = 0;
        DropAll();
        return acm::Ok;
    }
    TMMResult Pause() override
    {
        if (sink_ && !paused_) {
            sink_->suspend();
            // With the timer stopped, nothing is pushed while suspended; Pump also returns early
            // while paused_.
            timer_.stop();
        }
        paused_ = true;
        return acm::Ok;
    }
    TMMResult Restart() override
    {
        paused_ = false;
        if (sink_) {
            sink_->resume();
            // Queued restarts the timer and pumps at once.
            Queued();
        }
        return acm::Ok;
    }
    std::int64_t PlayedMs() const override
    {
        return playedMsBase_ + (sink_ ? sink_->processedUSecs() / 1000 : 0);
    }
    void SetVolume(double volume)
    {
        volume_ = volume;
        if (sink_) sink_->setVolume(volume);
    }

protected:
    void Queued() override
    {
        // The timer is not started while paused; Restart starts it through Queued.
        if (!paused_ && !timer_.isActive()) timer_.start();
        Pump();
    }

private:
    void Stop()
    {
        timer_.stop();
        if (sink_) {
            // Time played by this sink is kept before the sink is destroyed, so PlayedMs carries
            // on across sinks.
            playedMsBase_ += sink_->processedUSecs() / 1000;
            // Signals are cut first so that stop() cannot call back into Pump through
            // stateChanged.
            sink_->disconnect();
            sink_->stop();
            // Possibly inside the sink's own signal.
            sink_.release()->deleteLater();
        }
        io_ = nullptr;
        dry_ = false;
    }

    void Pump()
    {
        // A write can change the sink's state, whose signal comes back here.
        if (!sink_ || !io_ || pumping_) return;
        const QScopedValueRollback guard(pumping_, true);
        // A stopped sink with an error means the audio server is gone; every queued header is then
        // reported done so the owner is not left waiting for reports.
        if (sink_->state() == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
            // The server went away: nothing more will be played.
            lost_ = true;
            Stop();
            DropAll();
            return;
        }
        if (paused_) return;
        Push();
        const std::int64_t frame = FrameBytes();
        // Processed time becomes bytes, cut down to whole frames: for 16-bit stereo at 44100 Hz,
        // 10030 µs gives 1769 bytes, cut to 1768.
        std::int64_t reached = base_ + sink_->processedUSecs() * BytesPerSecond() / 1000000 / frame * frame;
        // Processed time may lag behind; once the sink has run dry with the whole run pushed,
        // every pushed byte counts as played.
        if (dry_ && pushed_ == Written()) reached = pushed_;
        // Never past pushed_: bytes not yet handed to the sink cannot have been played.
        ConsumedUpTo(std::min(reached, pushed_));
        // The timer stops once everything is reported; the next write restarts it through Queued.
        if (Consumed() == Written()) timer_.stop();
    }

    void Push()
    {
        // Each 8-bit sample takes two bytes in the sink, so the free room is halved.
        const int widen = Format().BitsPerSample() == 8 ? 2 : 1;
        const std::int64_t room = std::min<std::int64_t>(sink_->bytesFree() / widen, Written() - pushed_);
        if (room <= 0) return;
        chunk_.resize(static_cast<std::size_t>(room));
        const std::int64_t n = CopyOut(pushed_, chunk_.data(), room);
        const char* bytes = reinterpret_cast<const char*>(chunk_.data());
        if (widen == 2) {
            wide_.resize(static_cast<std::size_t>(n));
            for (std::size_t i = 0; i < std::size_t(n); ++i)
                wide_[i] = static_cast<std::int16_t>((chunk_[i] - 128) * 256);
            bytes = reinterpret_cast<const char*>(wide_.data());
        }
        // What the sink took is counted back in source bytes for 8-bit audio.
        const qint64 took = io_->write(bytes, n * widen) / widen;
        if (took > 0) {
            pushed_ += took;
            // Fresh data cancels an earlier run-dry, so that idle state no longer counts.
            dry_ = false;
        }
    }

    TSinkWaveOutSystem& system_;
    QAudioDevice device_;
    QAudioFormat sinkFormat_;
    double volume_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* io_ = nullptr;
    QTimer timer_;
    std::vector<std::uint8_t> chunk_;
    std::vector<std::int16_t> wide_;
    std::int64_t base_ = 0;    // the run's offset where this sink started
    std::int64_t pushed_ = 0;  // the run's offset pushed into the sink
    // Milliseconds played by sinks already stopped since the last Reset.
    std::int64_t playedMsBase_ = 0;
    bool dry_ = false;
    // Blocks re-entry from stateChanged while a write is under way.
    bool pumping_ = false;
    bool paused_ = false;
    bool lost_ = false;
};

TSinkWaveOutSystem::TSinkWaveOutSystem()
{
    // The default output is listed first, so index 0 and kDefaultDevice name the same device; the
    // loop skips it by id.
    const QAudioDevice def = QMediaDevices::defaultAudioOutput();
    if (!def.isNull()) outputs_.append(def);
    for (const QAudioDevice& d : QMediaDevices::audioOutputs()) {
        if (d.id() != def.id()) outputs_.append(d);
    }
    const QAudioDevice defIn = QMediaDevices::defaultAudioInput();
    if (!defIn.isNull()) inputs_.append(defIn);
    for (const QAudioDevice& d : QMediaDevices::audioInputs()) {
        if (d.id() != defIn.id()) inputs_.append(d);
    }
}

TSinkWaveOutSystem::~TSinkWaveOutSystem() = default;

bool TSinkWaveOutSystem::ServerAvailable()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

const QAudioDevice* TSinkWaveOutSystem::Output(int device) const
{
    if (device == kDefaultDevice) device = 0;
    if (device < 0 || device >= outputs_.size()) return nullptr;
    return &outputs_[device];
}

TMMResult TSinkWaveOutSystem::OutputCaps(int device, TWaveDeviceCaps& caps)
{
    const QAudioDevice* d = Output(device);
    if (!d) return acm::ErrBadDeviceId;
    // Outputs report volume and sample-accurate support; inputs report no support flags.
    caps = CapsOf(*d, kSupportVolume | kSupportSampleAccurate);
    return acm::Ok;
}

TMMResult TSinkWaveOutSystem::InputCaps(int device, TWaveDeviceCaps& caps)
{
    if (device < 0 || device >= inputs_.size()) return acm::ErrBadDeviceId;
    caps = CapsOf(inputs_[device], 0);
    return acm::Ok;
}

// 0x80004000 gives 32768/65535, about 0.5; 0x0000FFFF gives 1.0.
double TSinkWaveOutSystem::SinkVolume(std::uint32_t volume)
{
    // One volume for the stream: the louder channel.
    return std::max(volume & 0xFFFF, volume >> 16) / 65535.0;
}

TMMResult TSinkWaveOutSystem::SetVolume(int device, std::uint32_t volume)
{
    const QAudioDevice* d = Output(device);
    if (!d) return acm::ErrBadDeviceId;
    // Stored by device id, so the volume also applies to streams opened on that device later.
    volumes_[d->id()] = volume;
    for (TSinkStream* s : open_) {
        if (s->Device().id() == d->id()) s->SetVolume(SinkVolume(volume));
    }
    return acm::Ok;
}

TMMResult TSinkWaveOutSystem::GetVolume(int device, std::uint32_t& volume)
{
    const QAudioDevice* d = Output(device);
    if (!d) return acm::ErrBadDeviceId;
    const auto it = volumes_.find(d->id());
    // A device never set reads as full volume in both halves.
    volume = it == volumes_.end() ? 0xFFFFFFFF : it->second;
    return acm::Ok;
}

TMMResult TSinkWaveOutSystem::OpenPcm(int device, const TdeWaveFormat& format, TWaveOutStream::TDone done,
                                      std::unique_ptr<TWaveOutStream>& stream)
{
    const QAudioDevice* d = Output(device);
    if (!d) return acm::ErrBadDeviceId;
    QAudioFormat sinkFormat;
    // Both the conversion and the device must accept the format, else ErrBadFormat.
    if (!ToSinkFormat(format, sinkFormat) || !d->isFormatSupported(sinkFormat)) return acm::ErrBadFormat;
    std::uint32_t volume = 0;
    GetVolume(device, volume);
    auto s = std::make_unique<TSinkStream>(*this, *d, sinkFormat, format, std::move(done), SinkVolume(volume));
    // The sink starts at open so a device failure shows now; on failure the new stream is
    // destroyed and `stream` is left unchanged.
    const TMMResult r = s->Start();
    if (r != acm::Ok) return r;
    stream = std::move(s);
    return acm::Ok;
}

}  // namespace qvr
