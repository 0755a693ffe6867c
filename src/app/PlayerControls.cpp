/*
 * Drives the player row: the Play, Pause and wind actions and their buttons, the position slider
 * with its time label, the volume slider and the level trace. Play loads the current row's file as
 * PCM into DisplayPcm for the trace and starts Mplayer1. Timer2 then ticks to move the slider and
 * the time and to draw the PCM at the playing position, and it sets everything back to idle when
 * the player stops. Repositioned marks a player moved by winding or by a slider drag, which Play
 * resumes rather than opening again. Two hooks on the window let other code ask whether playback
 * runs and stop it.
 */
#include "app/PlayerControls.h"

#include "app/PlayTime.h"
#include "app/shell/MainWindow.h"
#include "audio/display/LevelDisplay.h"
#include "audio/playback/PlaybackEngine.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "profile/Disp.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace qvr {

namespace {

// The program's text, then where it looked and what the user can do.
QString MissingFileMessage(const QString& file)
{
    // The folder is the file's absolute folder in native separators, so a relative name is shown
    // against the current directory.
    return QLatin1Char('"') + file + QStringLiteral("\" file does not exist\n") +
           QStringLiteral("Quorvel looked in the folder %1: put the recording back there, choose the folder that "
                          "holds the recordings on the \"Storage\" page of the settings, or delete the row.")
               .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
}

}  // namespace

const QString TPlayerControls::kNoSoundCard =
    QStringLiteral("Your system has no sound card or\nyour sound card is not set up properly.\n"
                   "This software requires a sound card to play WAV files");

namespace {

// To the nearest integer, halves to the even neighbour.
std::int64_t RoundEven(double v)
{
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<std::int64_t>(std::nearbyint(v));
}

bool LeftButton(QEvent* event)
{
    // Called only for mouse events, which the cast assumes.
    return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

}  // namespace

TPlayerControls::TPlayerControls(TfmQvr& window) : QObject(&window), Mplayer1(this), window_(window)
{
    const TMainActions& a = window_.Actions;
    TfmQvr::MarkImplemented({a.Play1, a.TrayPlay, a.Pause1, a.Previous1, a.Next1, window_.Playsb1, window_.PauseSb1,
                             window_.PrevSb1, window_.NextSb1});
    Mplayer1.AutoRewind = false;
    // One buffer is opened once and reused for every recording; StartPlayer empties it before each
    // load.
    DisplayPcm.open(QIODevice::ReadWrite);
    BindButtons();
    for (QAction* play : {a.Play1, a.TrayPlay})
        connect(play, &QAction::triggered, this, &TPlayerControls::acPlayExecute);
    connect(a.Pause1, &QAction::triggered, this, &TPlayerControls::acPauseExecute);
    connect(a.Previous1, &QAction::triggered, this, &TPlayerControls::acRewindExecute);
    connect(a.Next1, &QAction::triggered, this, &TPlayerControls::acFFExecute);

    Timer2.setInterval(kTickMs);
    connect(&Timer2, &QTimer::timeout, this, &TPlayerControls::Timer2Timer);
    // Runs only while a wind button is held: nothing to repeat otherwise.
    Timer1.setInterval(kTickMs);
    connect(&Timer1, &QTimer::timeout, this, &TPlayerControls::Timer1Timer);

    // The filter sends the position slider's mouse events to the TrackBar1Mouse handlers (see
    // eventFilter).
    window_.TrackBar1->installEventFilter(this);
    // A click on the volume leaves the keyboard where it was.
    window_.TrackBar2->setFocusPolicy(Qt::TabFocus);
    connect(window_.TrackBar2, &QSlider::valueChanged, this, &TPlayerControls::TrackBar2Change);
    connect(&Mplayer1, &TMediaPlayer::Failed, this, &TPlayerControls::PlayerFailed);
    ShowTime(0);
    window_.lbTime->setEnabled(window_.TrackBar1->isEnabled());

    // The destructor clears both hooks, so callers test them before calling.
    window_.Hooks.PlayerPlaying = [this] { return Mplayer1.Mode() == TMPModes::Playing; };
    window_.Hooks.StopPlayback = [this] {
        if (PlaybackActive()) StopPlayback();
    };
    ChooseVolumeDevice();
    // The slider shows a level from the start: the device plays at it before
    // the slider is first moved (a saved level equal to the slider's
    // default would never change it).
    ApplyVolume();
}

TPlayerControls::~TPlayerControls()
{
    window_.Hooks.PlayerPlaying = nullptr;
    window_.Hooks.StopPlayback = nullptr;
    window_.TrackBar1->removeEventFilter(this);
}

void TPlayerControls::BindButtons()
{
    // The player row's buttons follow their menu items. Play stays up or
    // down as its handler puts it, not as a click toggles it; Pause's
    // handler reads the state the click gave it.
    const TMainActions& a = window_.Actions;
    // Each button is enabled as its action is, now and on every change of the action.
    const std::pair<QToolButton*, QAction*> pairs[] = {{window_.Playsb1, a.Play1},   {window_.PauseSb1, a.Pause1},
                                                       {window_.PrevSb1, a.Previous1}, {window_.NextSb1, a.Next1},
                                                       {window_.StopSb1, a.Stop1}};
    for (const auto& [button, action] : pairs) {
        connect(action, &QAction::changed, button,
                [button = button, action = action] { button->setEnabled(action->isEnabled()); });
        button->setEnabled(action->isEnabled());
    }
    // The click's toggle is undone with the button's signals blocked, so Play's checked state
    // comes only from the handlers. This slot was connected before the trigger, so it runs first
    // and the handler has the last word.
    connect(window_.Playsb1, &QToolButton::clicked, this, [this](bool checked) {
        const QSignalBlocker quiet(window_.Playsb1);
        window_.Playsb1->setChecked(!checked);
    });
    connect(window_.Playsb1, &QToolButton::clicked, a.Play1, &QAction::trigger);
    connect(window_.PauseSb1, &QToolButton::clicked, a.Pause1, &QAction::trigger);
    connect(window_.PrevSb1, &QToolButton::clicked, a.Previous1, &QAction::trigger);
    connect(window_.NextSb1, &QToolButton::clicked, a.Next1, &QAction::trigger);
    // Holding a wind button repeats it.
    connect(window_.PrevSb1, &QToolButton::pressed, this, [this] {
        RewindHeld = true;
        Timer1.start();
    });
    connect(window_.NextSb1, &QToolButton::pressed, this, [this] {
        ForwardHeld = true;
        Timer1.start();
    });
    for (QToolButton* b : {window_.PrevSb1, window_.NextSb1}) {
        // Releasing either wind button clears both flags.
        connect(b, &QToolButton::released, this, [this] {
            RewindHeld = false;
            ForwardHeld = false;
            Timer1.stop();
        });
    }
}

void TPlayerControls::SetEnabled(std::initializer_list<QObject*> controls, bool enabled)
{
    for (QObject* c : controls) TfmQvr::SetControlEnabled(c, enabled);
}

void TPlayerControls::ChooseVolumeDevice()
{
    // The first device that supports volume is used. With none, VolumeDevice stays null,
    // ApplyVolume does nothing and the user is told once.
    for (int n = 0; n < OutputDeviceCount(); ++n) {
        if (OutputDevice(n).Supports(TdeAudioOutDevice::Volume)) {
            VolumeDevice = std::make_unique<TdeAudioOutDevice>(static_cast<std::uint8_t>(n));
            return;
        }
    }
    Prompts().ShowMessage(kNoSoundCard +
                          QStringLiteral("\nNo sound server answered (PipeWire or PulseAudio): start one, or "
                                         "install pipewire-pulse and log in again. Calls are still recorded."));
}

bool TPlayerControls::PlaybackActive() const
{
    // A player that was wound or dragged to a position still counts as playback.
    return Mplayer1.Mode() == TMPModes::Playing || Mplayer1.Mode() == TMPModes::Paused || Repositioned;
}

// --- Play ----------------------------------------------------------------------

void TPlayerControls::acPlayExecute()
{
    const TMPModes mode = Mplayer1.Mode();
    // Play pressed while playing keeps the button down (its own toggle was undone).
    if (mode == TMPModes::Playing) window_.Playsb1->setChecked(true);
    // A file is loaded only from idle: not playing, not paused and not repositioned.
    if (mode != TMPModes::Paused && !Repositioned && mode != TMPModes::Playing) {
        const bool external = fmSettings && fmSettings->cbExtPlayer;
        Log(external ? QStringLiteral("-- External MediaPlayer playback") : QStringLiteral("-- Playback file"));
        // The current row's file, renamed first where it still has its old name.
        const QString file = Catalogue ? Catalogue->PrepareRecordingFile() : QString();
        if (!QFile::exists(file)) {
            Prompts().ShowError(MissingFileMessage(file));
            return;
        }
        // With an external player the program's own player and controls stay idle.
        if (external) {
            PlayExternally(file);
            return;
        }
        if (!StartPlayer(file)) return;
        Timer2.start();
        const TMainActions& a = window_.Actions;
        // Record, winding, level and equalizer are off while a file plays; ReturnToIdle turns
        // Record, level and equalizer back on.
        window_.SetRecordEnabled(false);
        SetEnabled({window_.PrevSb1, window_.NextSb1, a.Previous1, a.Next1, a.mnLevel, a.mnEqualizer}, false);
        window_.TrackBar1->setEnabled(true);
        window_.lbTime->setEnabled(true);
        ShowTime(Mplayer1.Position());
    }
    // After a fresh start the mode is Playing, so this part only resumes a paused or repositioned
    // player and turns off the wind controls that Pause turned on.
    if (Mplayer1.Mode() == TMPModes::Paused || Repositioned) {
        Repositioned = false;
        Mplayer1.Resume();
        window_.Playsb1->setChecked(true);
        window_.PauseSb1->setChecked(false);
        Timer2.start();
        const TMainActions& a = window_.Actions;
        SetEnabled({window_.PrevSb1, window_.NextSb1, a.Previous1, a.Next1}, false);
    }
}

bool TPlayerControls::StartPlayer(const QString& file)
{
    Mplayer1.Wait = false;
    Mplayer1.FileName = file;
    window_.Playsb1->setChecked(true);
    // repaint draws the pressed button at once, before the load below runs.
    window_.Playsb1->repaint();
    // Emptied, keeping its memory for the next recording.
    DisplayPcm.buffer().resize(0);
    DisplayPcm.seek(0);
    // loaded stays false when there is no audio module or when LoadPcm throws EACMError; either
    // way Play comes back up and the player is not opened.
    bool loaded = false;
    try {
        if (fmAudio) {
            fmAudio->LoadPcm(file, DisplayPcm);
            loaded = true;
        }
    } catch (const EACMError& e) {
        Prompts().ShowError(e.Message());
    }
    if (!loaded) {
        window_.Playsb1->setChecked(false);
        return false;
    }
    DisplayPcm.seek(0);
    // Runs one player step. On EMediaPlayerError it shows the command name with the player's error
    // number and text; Play is not tried when Open fails.
    const auto run = [this](void (TMediaPlayer::*step)(), const char* command) {
        try {
            (Mplayer1.*step)();
            return true;
        } catch (const EMediaPlayerError&) {
            ShowPlayerError(QLatin1String(command));
            window_.Playsb1->setChecked(false);
            return false;
        }
    };
    return run(&TMediaPlayer::Open, "Mplayer1.open") && run(&TMediaPlayer::Play, "Mplayer1.play");
}

void TPlayerControls::ShowPlayerError(const QString& command, const QString& cause)
{
    QString text =
        QStringLiteral("\"%1\" Error num %2. %3").arg(command).arg(Mplayer1.Error()).arg(Mplayer1.ErrorMessage());
    if (!cause.isEmpty()) text += QLatin1Char('\n') + cause;
    Prompts().ShowError(text);
}

void TPlayerControls::PlayerFailed()
{
    // Idle first: the tick must not take the stopped player for one that
    // played to its end while the message is open.
    ReturnToIdle();
    // A file-read error gives the message about the file; any other error gives the one about
    // sound output.
    ShowPlayerError(QStringLiteral("Mplayer1.play"),
                    Mplayer1.Error() == TMediaPlayer::kErrFileRead
                        ? QStringLiteral("The recording was cut short or replaced while it played; playback stopped.")
                        : QStringLiteral("The sound output stopped taking audio; playback stopped."));
}

void TPlayerControls::PlayExternally(const QString& file)
{
    // Never through a shell: the file name is one argument, whatever it holds.
    const QString program = fmSettings->edExtPlayer.trimmed();
    // An empty setting uses the desktop's handler for the file; otherwise the program is started
    // detached with the file as its only argument.
    const bool started = program.isEmpty() ? QDesktopServices::openUrl(QUrl::fromLocalFile(file))
                                           : QProcess::startDetached(program, {file});
    if (!started) {
        Prompts().ShowError(QStringLiteral("Cannot start the media player \"%1\"\n"
                                           "Check the player program in the settings (Media player).")
                                .arg(program.isEmpty() ? QStringLiteral("of the desktop") : program));
    }
}

// --- Pause, wind ---------------------------------------------------------------

void TPlayerControls::acPauseExecute()
{
    // As a click on the button left it: a second click while paused leaves it down.
    const bool up = !window_.PauseSb1->isChecked();
    // An idle player leaves the button up; a repositioned one keeps it down.
    window_.PauseSb1->setChecked((up && Mplayer1.Mode() == TMPModes::Paused) || Repositioned);
    // Only a playing player is paused. Winding then becomes possible because the wind controls are
    // enabled.
    if (Mplayer1.Mode() != TMPModes::Playing) return;
    Mplayer1.Pause();
    window_.PauseSb1->setChecked(true);
    window_.Playsb1->setChecked(false);
    Timer2.stop();  // the trace stands still
    const TMainActions& a = window_.Actions;
    SetEnabled({window_.PrevSb1, window_.NextSb1, a.Previous1, a.Next1}, true);
}

void TPlayerControls::acRewindExecute()
{
    Wind(-1);
}

void TPlayerControls::acFFExecute()
{
    Wind(+1);
}

void TPlayerControls::Wind(int direction)
{
    // One sixtieth of the recording a step.
    Repositioned = true;
    // The step is a sixtieth of the length, at least 1: a length of 120000 gives steps of 2000,
    // and any length under 60 gives 1.
    WindStep = Mplayer1.Length() < 60 ? 1 : Mplayer1.Length() / 60;
    Mplayer1.SetPosition(Mplayer1.Position() + direction * WindStep);
    // The tick runs at once so the slider, time and trace show the new position while Timer2 is
    // stopped.
    Timer2Timer();
}

void TPlayerControls::Timer1Timer()
{
    // Both flags are checked at each tick; a release clears them and stops the timer.
    if (RewindHeld) acRewindExecute();
    if (ForwardHeld) acFFExecute();
}

// --- The tick ------------------------------------------------------------------

void TPlayerControls::Timer2Timer()
{
    const TMPModes mode = Mplayer1.Mode();
    if (mode == TMPModes::Playing || Repositioned) {
        const std::int64_t length = Mplayer1.Length();
        // An empty length gives a ratio of 0 rather than a division by zero.
        const float ratio = length >= 1 ? static_cast<float>(Mplayer1.Position()) / static_cast<float>(length) : 0.0f;
        int points = fmSettings ? fmSettings->cbxPoints.Text().toInt() : 0;
        // A setting that is not a number, or is 0 or less, gives 1800 points.
        if (points <= 0) points = 1800;
        if (!PositionDragging) {
            // The slider value is its maximum times the ratio: 30 s into 120 s with a maximum of
            // 1000 gives 250.
            window_.TrackBar1->setValue(static_cast<int>(RoundEven(window_.TrackBar1->maximum() * double(ratio))));
            ShowTime(Mplayer1.Position());
        }
        const QByteArray& pcm = DisplayPcm.buffer();
        // The PCM is read at the same fraction: a 480000-byte buffer at ratio 0.25 is read from
        // byte 120000. Element 0 of the block is left as constructed, and points 1..points are
        // filled; when the start is already past the end, 128 fills them.
        qsizetype at = static_cast<qsizetype>(RoundEven(static_cast<double>(pcm.size()) * double(ratio)));
        TDisp block(static_cast<std::size_t>(points) + 1);
        std::uint8_t value = 128;
        for (int i = 1; i <= points; ++i, ++at) {
            // Past the end the last value repeats.
            if (at < pcm.size()) value = static_cast<std::uint8_t>(pcm[at]);
            block[static_cast<std::size_t>(i)] = value;
        }
        // The trace is drawn when the setting allows it, or when there are no settings.
        if (!fmSettings || fmSettings->cbPlay) window_.pBox->DisplayData(block);
    }
    // Stopped without a reposition means the player finished on its own; PlayerFailed reaches idle
    // before it shows its message.
    if (mode == TMPModes::Stopped && !Repositioned) {
        // Played to its end.
        ReturnToIdle();
    }
}

void TPlayerControls::ReturnToIdle()
{
    // The player is closed first; then Record is back on, winding is off, level and equalizer are
    // on, and the slider, time and trace are reset.
    Mplayer1.Close();
    const TMainActions& a = window_.Actions;
    SetEnabled({window_.PrevSb1, window_.NextSb1, a.Previous1, a.Next1}, false);
    window_.Playsb1->setChecked(false);
    window_.SetRecordEnabled(true);
    window_.TrackBar1->setValue(0);
    window_.TrackBar1->setEnabled(false);
    ShowTime(0);
    window_.lbTime->setEnabled(false);
    Timer2.stop();
    SetEnabled({a.mnLevel, a.mnEqualizer}, true);
    // Cleared so that the next Play opens the file anew instead of resuming.
    Repositioned = false;
    window_.pBox->ClearDisplay();
    window_.PauseSb1->setChecked(false);
}

void TPlayerControls::StopPlayback()
{
    Log(QStringLiteral("-- Playback stopped"));
    ReturnToIdle();
}

// --- Sliders -------------------------------------------------------------------

void TPlayerControls::TrackBar1MouseDown()
{
    // A press counts only while playing; eventFilter swallows presses in any other mode.
    if (Mplayer1.Mode() != TMPModes::Playing) return;
    PositionPressed = true;
}

void TPlayerControls::TrackBar1MouseMove(int x)
{
    if (Mplayer1.Mode() != TMPModes::Playing) return;
    if (!PositionPressed) return;
    // While dragging, the tick leaves the slider and the time alone, so they follow the mouse.
    PositionDragging = true;
    // Where the release will seek to.
    ShowTime(SliderTarget(x));
}

void TPlayerControls::TrackBar1MouseUp(int x)
{
    if (Mplayer1.Mode() != TMPModes::Playing) return;
    // Marked repositioned so that acPlayExecute resumes the player at the new position and clears
    // the mark.
    Repositioned = true;
    Mplayer1.SetPosition(SliderTarget(x));
    Timer2Timer();
    acPlayExecute();
    PositionPressed = false;
    PositionDragging = false;
}

std::int64_t TPlayerControls::SliderTarget(int x) const
{
    const std::int64_t length = Mplayer1.Length();
    // The usable width leaves kSliderMargin on each side. With a width of 220, a margin of 10 and
    // a length of 60000, x = 110 gives 60000 × 100 / 200 = 30000. The clamp turns a release
    // outside the slider into 0 or the length, and a width with no span gives 0.
    const int span = window_.TrackBar1->width() - 2 * kSliderMargin;
    if (span <= 0) return 0;
    return std::clamp<std::int64_t>(RoundEven(double(length) * (x - kSliderMargin) / span), 0, length);
}

void TPlayerControls::ShowTime(std::int64_t positionMs)
{
    // With no player ready the length is 0, so the label reads "0:00 / 0:00".
    const std::int64_t length = Mplayer1.Mode() == TMPModes::NotReady ? 0 : Mplayer1.Length();
    QLabel* label = window_.lbTime;
    // As wide as the longest time of this recording: the slider beside it
    // keeps its length while the time runs.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(WidestPlayTimeText(length)));
    label->setText(PlayTimeText(positionMs, length));
}

bool TPlayerControls::eventFilter(QObject* watched, QEvent* event)
{
    // Only the position slider is filtered; every other object's events pass through.
    if (watched != window_.TrackBar1) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press or a double click starts a drag. Returning true swallows the press when nothing
        // plays, so the slider does not jump.
        if (LeftButton(event)) TrackBar1MouseDown();
        // The slider moves under the mouse only while the player plays.
        return Mplayer1.Mode() != TMPModes::Playing;
    case QEvent::MouseMove:
        // Moves are passed on in any mode; the handler itself checks the mode and whether the
        // button is pressed.
        TrackBar1MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return false;
    case QEvent::MouseButtonRelease:
        if (LeftButton(event)) TrackBar1MouseUp(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return false;
    default:
        return false;
    }
}

void TPlayerControls::TrackBar2Change()
{
    // Whatever had the focus gets it back once the volume is applied.
    QWidget* active = window_.focusWidget();
    ApplyVolume();
    if (active) active->setFocus();
}

void TPlayerControls::ApplyVolume()
{
    const int p = window_.TrackBar2->value();
    // The slider value p becomes p × 4096 − 1 (8 gives 32767). 0 is set directly because the
    // formula would give −1.
    if (VolumeDevice) VolumeDevice->SetVolume(p > 0 ? static_cast<std::uint16_t>(p * 4096 - 1) : 0);
}

}  // namespace qvr
