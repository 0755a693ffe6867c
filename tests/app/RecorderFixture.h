/*
 * Runs the whole program in-process inside a temporary home folder, talking to a simulated modem,
 * for end-to-end recording tests. A test first writes the profile with WriteProfile. It then
 * starts the simulator with StartSim, which serves the link path that the profile's COM1 entry
 * names, and only then starts the program with StartProgram. The destructor destroys the program
 * before the simulator, clears the global StartupComplete flag and restores the working directory,
 * so the next test starts clean. The remaining helpers read the program's globals, such as
 * fmMonitor and Catalogue, and pump the Qt event loop until a condition holds.
 */
#pragma once
// The whole program in-process on a fresh program folder, with a modem
// profile for the simulated modem on a pseudo-terminal: what the
// initialisation wizard would have written for its demo personality.

#include "audio/RiffAudioWriter.h"
#include "audio/WaveFormat.h"
#include "engine/ModemEngine.h"
#include "app/ProgramEntry.h"
#include "library/catalogue/Catalogue.h"
#include "log/Monitor.h"
#include "app/shell/MainWindow.h"
#include "profile/CompressionRec.h"
#include "profile/ProgramState.h"
#include "modemsim/ModemSim.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qvr::test {

// 8 kHz 8-bit unsigned speech-like audio: a gliding voice with syllables.
inline QByteArray SpeechLike(int samples)
{
    // Sample i lies at t = i / 8000 seconds. The envelope is a 3.1 Hz sine cut off below zero, so
    // it gives about three syllables a second with silent gaps between them.
    QByteArray out(samples, 0);
    for (int i = 0; i < samples; ++i) {
        const double t = i / 8000.0;
        const double envelope = std::max(0.0, std::sin(2 * std::numbers::pi * 3.1 * t));
        // A tone near 160 Hz whose pitch wanders by up to 30 Hz, plus a weaker 710 Hz tone. The
        // sum peaks at 1.4, so 50 × 1.4 = 70 around the midpoint 128, which puts samples roughly
        // in the range 58..198.
        const double v = 50 * envelope * (std::sin(2 * std::numbers::pi * (160 + 30 * std::sin(t * 2)) * t) +
                                          0.4 * std::sin(2 * std::numbers::pi * 710 * t));
        // lround gives a long, hence the long bounds. The clamp keeps every byte in 1..255.
        out[i] = static_cast<char>(std::clamp(128 + std::lround(v), 1L, 255L));
    }
    return out;
}

class RecorderFixture : public testing::Test {
protected:
    // The working directory at construction, which the destructor restores after the test.
    RecorderFixture() : cwd_(QDir::currentPath()) {}
    ~RecorderFixture() override
    {
        // The program goes first, while the simulated modem it talks to still exists.
        // StartupComplete is reset so that the next test's program starts from scratch.
        program.reset();
        sim.reset();
        StartupComplete = false;
        QDir::setCurrent(cwd_);
    }

    // Paths inside the temporary home, which serves as the program folder.
    QString File(const QString& name) const { return home.filePath(name); }

    // The profile, the settings that shorten the waits, and the clip.
    void WriteProfile(const TdeWaveFormat& fileFormat)
    {
        TIniFile ini(File("qvr.ini"));
        // The AT command strings the program sends for each step. The failure cases inject their
        // faults against these same commands.
        const char* modem[][2] = {{"port", "1"},
                                  {"Model", "Simulated voice modem"},
                                  {"VoiceMode", "at+fclass=8"},
                                  {"DisCallerId", "at+vcid=0"},
                                  {"ForCallerId", "at+vcid=1"},
                                  {"RecGain", "at+vgr=128"},
                                  {"SilenceTimer", "none"},
                                  {"VoiceCompression", "at+vsm=1,8000,0,0"},
                                  {"VoiceRec", "at+vrx"},
                                  {"LineSel_T", "at+vls=1"},
                                  {"LineSel_T#", "ok"}};
        for (const auto& kv : modem) ini.WriteString("Modem", kv[0], kv[1]);
        // AutoRecord=1 makes the program record an incoming call on its own. RejectCall and
        // RejectRings govern when it takes the line.
        const char* params[][2] = {{"Voicefeatures", "1"}, {"UseLine", "at+vls=1"}, {"UseLineRes", "OK"},
                                   {"Compression", "0"},   {"AutoRecord", "1"},     {"DiscTime", "2"},
                                   {"RejectCall", "1"},    {"RejectRings", "6"},    {"Timeout", "2"}};
        for (const auto& kv : params) ini.WriteString("Params", kv[0], kv[1]);
        // The modem side is always the playback PCM block. fileFormat lets a test choose the
        // coding of the WAV files, for example IMA ADPCM.
        ini.WriteBinaryStream("Modem compression", "Bin", PlaybackPcmBlock().ToBytes());
        ini.WriteBinaryStream("File compression", "Bin", fileFormat.ToBytes());
        // COM1, which is port 1 above, is mapped to the link path the simulator is given in
        // StartSim.
        ini.WriteString("Ports", "COM1", File("modem"));
        // A single compression row: 8 bits at 8000 Hz, whose VsmCommand equals the Modem
        // VoiceCompression string.
        TCompressionRec row;
        row.Name = QStringLiteral("UNSIGNED PCM");
        row.cml = QStringLiteral("1");
        row.bps = QStringLiteral("8");
        row.vsr = QStringLiteral("8000");
        row.VsmCommand = QStringLiteral("at+vsm=1,8000,0,0");
        ASSERT_TRUE(WriteCompressionRecords(File("Compressions.d"), {row}));
        // 3 s of audio: 8000 × 3 = 24000 bytes. It is kept in clip for comparisons and written as
        // clip.wav, so that the simulator's voice programs can name it as wav:clip.wav.
        clip = SpeechLike(8000 * 3);
        QFile f(File("clip.wav"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TdeRIFFAudioWriter w(f);
        w.SetFormat(PlaybackPcmBlock());
        w.Write(clip.constData(), static_cast<int>(clip.size()));
    }

    // Voice comes as fast as the line takes it unless `voiceSpeed` says
    // otherwise (1: in real time).
    void StartSim(const QString& script, const QString& idleVoice = "silence", double timeScale = 0.25,
                  double voiceSpeed = 0)
    {
        modemsim::TSimOptions o;
        // The "demo" personality is loaded from the profile directory. The script and the idle
        // voice are parsed relative to home, so names like clip.wav resolve there.
        o.personality = modemsim::LoadPersonality("demo", {MODEMSIM_PROFILE_DIR});
        o.script = modemsim::ParseScript(script, home.path());
        o.timeScale = timeScale;
        o.voiceSpeed = voiceSpeed;
        o.idleVoice = modemsim::ParseVoiceProgram(idleVoice, home.path());
        o.linkPath = File("modem");
        // Every simulator log line is collected. The tests look for "<- " lines in it to see which
        // commands reached the modem.
        o.log = [this](const QString& line) { simLog << line; };
        sim = std::make_unique<modemsim::TModemSim>(std::move(o));
    }

    // The program as a start would make it, with every prompt scripted.
    void StartProgram()
    {
        // Default start options, with the program folder set to home. StartupComplete is set after
        // Start and cleared again by the destructor.
        program = std::make_unique<TProgram>(home.path(), TStartOptions{});
        program->Start();
        StartupComplete = true;
    }

    TfmQvr& Window() { return program->MainWindow(); }
    // The lines of the program's global monitor window.
    QStringList Log() const { return fmMonitor->Lines(); }
    // The log from the first occurrence of `line` on.
    QStringList LogFrom(const QString& line) const
    {
        const QStringList all = Log();
        const qsizetype at = all.indexOf(line);
        // An empty list when the line never occurs, so a check on the result fails rather than
        // falling back to the whole log.
        return at < 0 ? QStringList() : all.mid(at);
    }
    // qWaitFor processes events while it polls. Its default limit is 15 s.
    bool WaitFor(const std::function<bool()>& done, int ms = 15000) { return QTest::qWaitFor(done, ms); }
    // Lets the main loop run (the idle hook needs it).
    static void Idle(int ms)
    {
        // A local event loop that a single-shot timer quits after ms milliseconds, so timers and
        // queued events run in the meantime.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bool IdleUntil(const std::function<bool()>& done, int ms = 20000)
    {
        // Polls every 20 ms. With the default 20000 ms that is up to 1000 polls, plus one last
        // check after the deadline.
        for (int waited = 0; waited < ms; waited += 20) {
            if (done()) return true;
            Idle(20);
        }
        return done();
    }
    // The number of rows in the catalogue's recordings table.
    int RowCount() { return Catalogue->Recordings().RecordCount(); }

    // The program folder. It and everything in it go when the fixture is destroyed.
    QTemporaryDir home;
    // Collects the notices and messages the program shows. A test can also act while one of them
    // is open.
    TScriptedPrompts prompts;
    QStringList simLog;
    QByteArray clip;
    std::unique_ptr<modemsim::TModemSim> sim;
    std::unique_ptr<TProgram> program;

private:
    QString cwd_;
};

}  // namespace qvr::test
