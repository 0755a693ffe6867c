#pragma once
// The media player: plays a WAV file in any coding the codec layer reads,
// straight from the file, through the wave output (the system's default
// device, whose mapper decodes what is not PCM). Position and length are in
// milliseconds. Commands return at once unless Wait is set.

#include "audio/WaveFormat.h"
#include "audio/output/AudioOut.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace qvr {

enum class TMPModes { NotReady, Stopped, Playing, Recording, Seeking, Paused, Open };

// Open or Play failed; the player's Error and ErrorMessage tell why.
class EMediaPlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    // Error numbers.
    static constexpr int kNoError = 0;
    static constexpr int kErrNotOpen = 263;
    static constexpr int kErrFileNotFound = 275;
    static constexpr int kErrInvalidFile = 304;
    static constexpr int kErrDevice = 320;
    static constexpr int kErrFileRead = 348;

    explicit TMediaPlayer(QObject* parent = nullptr);
    ~TMediaPlayer() override;

    QString FileName;
    // True: Play returns when the file has played to its end.
    bool Wait = false;
    // True: a play that reached the end starts again from the beginning.
    bool AutoRewind = false;

    // Opens FileName (closing what was open) and stops at its start.
    void Open();
    void Close();
    // From the current position; resumes when paused.
    void Play();
    void Pause();
    // Continues from the current position, or plays from there when not paused.
    void Resume();
    void Stop();

    // Milliseconds from the start.
    std::int64_t Position() const;
    // Seeks, keeping the mode; a value outside 0..Length is refused silently.
    void SetPosition(std::int64_t ms);
    std::int64_t Length() const { return length_; }
    TMPModes Mode() const { return mode_; }
    int Error() const { return error_; }
    QString ErrorMessage() const { return errorMessage_; }

    // The output the file plays through (its volume is the device's).
    TdeAudioOut& Output() { return out_; }

signals:
    // The file has played to its end.
    void Finished();
    // The playback stopped part-way: the file could no longer be read (cut
    // short or replaced while it played) or the device refused the audio.
    // Told once; Error and ErrorMessage say why, and the player is stopped.
    void Failed();

private:
    [[noreturn]] void Fail(int error, const QString& message);
    void Succeeded();
    // Plays from the block holding `ms`.
    void StartRun(std::int64_t ms);
    void QueueNext();
    void BufferPlayed();
    void StopPartWay(int error, const QString& message);

    TdeAudioOut out_;
    QFile file_;
    TdeWaveFormat format_;
    std::int64_t dataOffset_ = 0;
    std::int64_t blocks_ = 0;          // whole blocks the file holds
    std::int64_t framesPerBlock_ = 1;
    std::int64_t blocksPerBuffer_ = 1;
    std::int64_t length_ = 0;
    std::int64_t runStartMs_ = 0;      // where the output started playing
    std::int64_t nextBlock_ = 0;       // the next block to queue
    std::int64_t position_ = 0;        // while no output runs
    TMPModes mode_ = TMPModes::NotReady;
    int error_ = kNoError;
    QString errorMessage_;
};

}  // namespace qvr
