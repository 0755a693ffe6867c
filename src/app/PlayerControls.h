#pragma once
// The main window's player: Play, Pause, Rewind, Fast forward, the position
// and volume sliders, the playback half of Stop, the elapsed and total time,
// and the moving trace of the recording that plays (its PCM decoded into
// memory, cut at the player's position every 100 ms). Plays through the
// built-in media player or, when the settings say so, an external player
// program. At creation it picks the output device whose volume the volume
// slider sets, and sets it to the slider's level.

#include "audio/output/AudioDevices.h"
#include "audio/player/MediaPlayer.h"

#include <QBuffer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace qvr {

class TfmQvr;

class TPlayerControls : public QObject {
    Q_OBJECT
public:
    explicit TPlayerControls(TfmQvr& window);
    ~TPlayerControls() override;

    void acPlayExecute();
    void acPauseExecute();
    void acRewindExecute();
    void acFFExecute();
    // The playback tick (every 100 ms while playing; once after each move).
    void Timer2Timer();
    // Repeats rewind or fast forward while its button is held.
    void Timer1Timer();
    void TrackBar1MouseDown();
    void TrackBar1MouseMove(int x);
    void TrackBar1MouseUp(int x);
    void TrackBar2Change();
    // The device's volume from the slider's position.
    void ApplyVolume();
    // The playback half of Stop.
    void StopPlayback();
    // What Stop's playback half looks at: playing, paused, or moved by hand.
    bool PlaybackActive() const;

    TMediaPlayer Mplayer1;
    // The playback PCM of the recording that plays, for the trace.
    QBuffer DisplayPcm;
    // The user moved the position: a stopped player is not the end of the
    // playback, and Play resumes.
    bool Repositioned = false;
    std::int64_t WindStep = 0;
    bool RewindHeld = false;
    bool ForwardHeld = false;
    bool PositionPressed = false;
    bool PositionDragging = false;
    // The output device whose volume the slider sets, or none.
    std::unique_ptr<TdeAudioOutDevice> VolumeDevice;
    QTimer Timer1;
    QTimer Timer2;

    static constexpr int kTickMs = 100;
    static constexpr int kSliderMargin = 6;
    static const QString kNoSoundCard;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseVolumeDevice();
    void PlayExternally(const QString& file);
    // Opens and plays `file`; false (with its message) when it cannot.
    bool StartPlayer(const QString& file);
    // The player's error; `cause` adds a second line.
    void ShowPlayerError(const QString& command, const QString& cause = {});
    // The player stopped part-way: one message, and the player goes idle.
    void PlayerFailed();
    // Where a click at `x` on the position slider seeks to: anywhere along
    // it, the margins taking the ends.
    std::int64_t SliderTarget(int x) const;
    void ShowTime(std::int64_t positionMs);
    // Rewind (-1) or fast forward (+1) by one step.
    void Wind(int direction);
    // What the end of a playback and Stop both do.
    void ReturnToIdle();
    void SetEnabled(std::initializer_list<QObject*> controls, bool enabled);
    void BindButtons();

    TfmQvr& window_;
};

}  // namespace qvr
