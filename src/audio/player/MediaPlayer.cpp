/*
 * Plays a WAV file by reading its blocks straight from the file and queueing them on the output
 * about 100 ms at a time. Open reads the header and derives the block count, the blocks per buffer
 * and the length. StartRun reopens the output at the block holding a position and primes it, and
 * each played-buffer report queues one more buffer until the last has been heard. position_ holds
 * the position only while no output runs; otherwise Position adds the output's played time to
 * runStartMs_.
 */
#include "audio/player/MediaPlayer.h"

#include "audio/AcmErrors.h"
#include "audio/RiffAudioReader.h"
#include "audio/acm/AcmTypes.h"

#include <QEventLoop>

#include <algorithm>
#include <vector>

namespace qvr {

namespace {

// About 100 ms a buffer and four buffers in the device: a reserve of
// 0.4 s, and a seek or a stop is heard at once.
constexpr std::int64_t kBufferMs = 100;
constexpr int kBuffersInDevice = 4;

}  // namespace

TMediaPlayer::TMediaPlayer(QObject* parent) : QObject(parent), out_(this)
{
    out_.AutoOpen = false;
    out_.SetBufferCount(0);  // the player keeps its own reserve in the device
    out_.OnAudioPlayed = [this](QObject*, std::uint8_t*, std::uint32_t) { BufferPlayed(); };
}

TMediaPlayer::~TMediaPlayer()
{
    // Cleared so that the output, which is destroyed after this body, cannot call BufferPlayed on
    // a player being torn down.
    out_.OnAudioPlayed = nullptr;
}

void TMediaPlayer::Fail(int error, const QString& message)
{
    error_ = error;
    errorMessage_ = message;
    throw EMediaPlayerError(message.toStdString());
}

void TMediaPlayer::Succeeded()
{
    error_ = kNoError;
    errorMessage_ = QStringLiteral("The command was carried out.");
}

void TMediaPlayer::Open()
{
    Close();
    file_.setFileName(FileName);
    if (!file_.open(QIODevice::ReadOnly))
        Fail(kErrFileNotFound, QStringLiteral("Cannot find or open the file %1.").arg(FileName));
    try {
        const TdeRIFFAudioReader reader(file_);
        format_.Assign(reader.Format());
        dataOffset_ = reader.DataOffset();
        // The declared data size is capped at what the file really holds after the data offset: a
        // declared 10000 bytes with only 6000 present gives 6000.
        const std::int64_t held = std::min<std::int64_t>(reader.SegmentSize(0), file_.size() - dataOffset_);
        const acm::TFormatFields f = acm::TFormatFields::Read(format_.Bytes());
        if (f.SamplesPerSec == 0 || f.BlockAlign == 0) throw EACMAudioReadError(QStringLiteral("Invalid file format."));
        // Only IMA ADPCM packs several frames in a block; for any other coding a block counts as
        // one frame.
        framesPerBlock_ = f.Tag == acm::TagImaAdpcm && f.SamplesPerBlock > 0 ? f.SamplesPerBlock : 1;
        blocks_ = std::max<std::int64_t>(0, held) / f.BlockAlign;
        // About 100 ms of blocks a buffer, and at least one: 8000 Hz PCM gives 800, while IMA
        // ADPCM at 8000 Hz with 505 frames a block gives 800/505 = 1.
        blocksPerBuffer_ = std::max<std::int64_t>(1, kBufferMs * f.SamplesPerSec / 1000 / framesPerBlock_);
        // Whole blocks only, rounded down: 3 blocks of 505 frames at 8000 Hz is 1515000/8000 = 189
        // ms.
        length_ = blocks_ * framesPerBlock_ * 1000 / f.SamplesPerSec;
    } catch (const EACMError&) {
        file_.close();
        Fail(kErrInvalidFile, QStringLiteral("The file %1 is not a WAV file that can be played.").arg(FileName));
    }
    position_ = 0;
    mode_ = TMPModes::Stopped;
    Succeeded();
}

void TMediaPlayer::Close()
{
    out_.Close();
    file_.close();
    length_ = 0;
    blocks_ = 0;
    position_ = 0;
    mode_ = TMPModes::NotReady;
}

std::int64_t TMediaPlayer::Position() const
{
    if (!out_.Active()) return position_;
    return std::min(length_, runStartMs_ + out_.PlayedMs());
}

void TMediaPlayer::SetPosition(std::int64_t ms)
{
    if (mode_ == TMPModes::NotReady || ms < 0 || ms > length_) return;
    if (mode_ == TMPModes::Playing) {
        StartRun(ms);
        return;
    }
    // Paused or stopped: the output starts again from here on Resume or Play.
    out_.Close();
    // With the paused run's output closed, Resume finds none active and starts a new run from
    // here.
    position_ = ms;
}

void TMediaPlayer::Play()
{
    if (mode_ == TMPModes::NotReady) Fail(kErrNotOpen, QStringLiteral("No file is open."));
    if (mode_ == TMPModes::Paused) {
        Resume();
    } else if (mode_ != TMPModes::Playing) {
        if (AutoRewind && position_ >= length_) position_ = 0;
        StartRun(position_);
    }
    if (!Wait) return;
    // The loop is entered only while playing, because a run that stopped at the end at once never
    // emits Finished.
    QEventLoop loop;
    connect(this, &TMediaPlayer::Finished, &loop, &QEventLoop::quit);
    if (mode_ == TMPModes::Playing) loop.exec();
}

void TMediaPlayer::StartRun(std::int64_t ms)
{
    const std::uint32_t rate = format_.SamplesPerSec();
    // The block holding ms, capped at blocks_: at 8000 Hz with 505-frame blocks, 200 ms is 1600
    // frames, which is block 3, and the run then starts at 189 ms.
    const std::int64_t block = std::min(blocks_, ms * rate / 1000 / framesPerBlock_);
    out_.Close();
    runStartMs_ = block * framesPerBlock_ * 1000 / rate;
    position_ = runStartMs_;
    nextBlock_ = block;
    if (block >= blocks_) {
        mode_ = TMPModes::Stopped;
        position_ = length_;
        Succeeded();
        return;
    }
    try {
        out_.SetFormat(format_);
        out_.Open();
        mode_ = TMPModes::Playing;
        for (int i = 0; i < kBuffersInDevice && nextBlock_ < blocks_; ++i) QueueNext();
    } catch (const EACMError& e) {
        out_.Close();
        mode_ = TMPModes::Stopped;
        Fail(kErrDevice, e.Message());
    }
    Succeeded();
}

void TMediaPlayer::QueueNext()
{
    const std::int64_t count = std::min(blocksPerBuffer_, blocks_ - nextBlock_);
    const std::int64_t bytes = count * format_.BlockAlign();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bytes));
    // Each buffer is read from the file only when it is queued; a failed seek or a short read (the
    // file cut short or replaced) throws.
    if (!file_.seek(dataOffset_ + nextBlock_ * format_.BlockAlign()) ||
        file_.read(reinterpret_cast<char*>(buffer.data()), bytes) != bytes)
        throw EACMAudioReadError(QStringLiteral("Cannot read %1.").arg(FileName));
    nextBlock_ += count;
    out_.QueueAudio(buffer.data(), static_cast<std::uint32_t>(bytes));
}

void TMediaPlayer::BufferPlayed()
{
    if (mode_ != TMPModes::Playing) return;
    if (nextBlock_ < blocks_) {
        try {
            QueueNext();
        } catch (const EACMAudioReadError& e) {
            StopPartWay(kErrFileRead, e.Message());
        } catch (const EACMError& e) {
            StopPartWay(kErrDevice, e.Message());
        }
        return;
    }
    if (out_.Outstanding() > 0) return;
    // The last buffer has been heard.
    out_.Close();
    position_ = length_;
    mode_ = TMPModes::Stopped;
    emit Finished();
}

void TMediaPlayer::StopPartWay(int error, const QString& message)
{
    // The buffers still in the device are not played: the reports they
    // would give must not find a player that still plays.
    position_ = Position();
    out_.Close();
    mode_ = TMPModes::Stopped;
    error_ = error;
    errorMessage_ = message;
    emit Failed();
}

void TMediaPlayer::Pause()
{
    if (mode_ != TMPModes::Playing) return;
    out_.SetPaused(true);
    mode_ = TMPModes::Paused;
}

void TMediaPlayer::Resume()
{
    if (mode_ == TMPModes::Paused && out_.Active()) {
        out_.SetPaused(false);
        mode_ = TMPModes::Playing;
    } else if (mode_ == TMPModes::Paused || mode_ == TMPModes::Stopped) {
        StartRun(position_);
    }
}

void TMediaPlayer::Stop()
{
    if (mode_ != TMPModes::Playing && mode_ != TMPModes::Paused) return;
    // Taken before closing, while the output can still tell how much was played; Play then
    // continues from here.
    position_ = Position();
    out_.Close();
    mode_ = TMPModes::Stopped;
}

}  // namespace qvr
