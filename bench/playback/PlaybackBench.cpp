// Playback in the main window, on the program as a start makes it. Goals on
// the reference machine:
//   - Play of a 60-minute IMA ADPCM recording to its first buffer queued:
//     under 150 ms (decoding the hour for the trace dominates);
//   - CPU while an 8 kHz recording plays: under 1 % of one core;
//   - resident memory flat over ten playbacks of the same recording;
//   - SavePcm of 60 minutes into IMA ADPCM: under 1 s.
// Plays on the sound server when one runs (scripts/with-null-sink.sh starts
// one with a null sink), else on the virtual sound card;
// QVR_AUDIO_OUTPUT=virtual forces the virtual one.

#include "app/PlayerControls.h"
#include "app/ProgramEntry.h"
#include "app/shell/MainWindow.h"
#include "audio/output/SinkWaveOut.h"
#include "audio/playback/PlaybackEngine.h"
#include "library/catalogue/Catalogue.h"
#include "playback/TestWav.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

using namespace qvr;
using namespace qvr::test;

namespace {

constexpr int kHourSamples = 3600 * 8000;

// The program with one recording per call of Add; its folder lives as long
// as the bench.
struct TSession {
    QTemporaryDir home;
    std::unique_ptr<TProgram> program;
    int rows = 0;

    TSession() { program = std::make_unique<TProgram>(home.path(), TStartOptions{}); }
    ~TSession()
    {
        program.reset();
        QDir::setCurrent(QDir::tempPath());
    }
    QString Add(const TdeWaveFormat& format, const QByteArray& pcm)
    {
        Catalogue->AddRecording(QDateTime::currentDateTime().addSecs(-100 * ++rows), pcm.size() / 8000, QString());
        const QString file = StorageDir() + Catalogue->CurrentFileName + ".wav";
        QDir().mkpath(StorageDir());
        WriteWav(file, format, pcm);
        return file;
    }
    TPlayerControls& Player() { return program->Player(); }
    QAction* Play() { return program->MainWindow().Actions.Play1; }
    QAction* Stop() { return program->MainWindow().Actions.Stop1; }
};

void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double RssMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const QByteArray& Hour()
{
    static const QByteArray pcm = VoicePcm(kHourSamples);
    return pcm;
}

void BM_PlayHourOfImaToFirstBufferQueued(benchmark::State& state)
{
    TSession s;
    s.Add(ImaAdpcmBlock(), Hour());
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        s.Play()->trigger();  // returns with the player's first buffers queued
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (s.Player().Mplayer1.Output().Outstanding() == 0) state.SkipWithError("no buffer queued");
        s.Stop()->trigger();
    }
    state.counters["pcm_MB"] = s.Player().DisplayPcm.size() / 1e6;
}

// Percent of one core the process uses over `ms` of its event loop.
double CpuPercentOver(int ms)
{
    const double cpu0 = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    RunFor(ms);
    return 100.0 * (CpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
}

void BM_CpuWhilePlaying8kHz(benchmark::State& state)
{
    TSession s;
    s.Add(PlaybackPcmBlock(), VoicePcm(30 * 8000));
    for (auto _ : state) {
        state.counters["cpu_percent_idle"] = CpuPercentOver(5000);
        s.Play()->trigger();
        RunFor(500);  // past the start
        state.counters["cpu_percent_playing"] = CpuPercentOver(20000);
        s.Stop()->trigger();
    }
}

void BM_RssOverTenPlaybacks(benchmark::State& state)
{
    TSession s;
    s.Add(ImaAdpcmBlock(), VoicePcm(60 * 8000));
    TPlayerControls& p = s.Player();
    std::vector<double> rss;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            s.Play()->trigger();
            RunFor(300);
            // Wound to the last second, then played to the end.
            p.Mplayer1.SetPosition(p.Mplayer1.Length() - 1000);
            QElapsedTimer t;
            t.start();
            while (p.Mplayer1.Mode() != TMPModes::NotReady && t.elapsed() < 10000) RunFor(50);
            rss.push_back(RssMiB());
        }
    }
    state.counters["rss_after_1_MiB"] = rss.front();
    state.counters["rss_after_10_MiB"] = rss.back();
    state.counters["rss_growth_2_to_10_MiB"] = rss.back() - rss[1];
}

bool Loaded(const QString& file, QBuffer& pcm)
{
    try {
        fmAudio->LoadPcm(file, pcm);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What Play spends most of its time on: the hour decoded for the trace.
void BM_LoadPcmOfAnHourOfIma(benchmark::State& state)
{
    TSession s;
    const QString file = s.Add(ImaAdpcmBlock(), Hour());
    QBuffer pcm;
    pcm.open(QIODevice::ReadWrite);
    for (auto _ : state) {
        pcm.buffer().resize(0);
        pcm.seek(0);
        QElapsedTimer t;
        t.start();
        if (!Loaded(file, pcm)) state.SkipWithError("LoadPcm failed");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}

void BM_SavePcmOfAnHourIntoIma(benchmark::State& state)
{
    TSession s;
    const QString file = s.Add(ImaAdpcmBlock(), Hour());
    QBuffer pcm;
    pcm.open(QIODevice::ReadWrite);
    if (!Loaded(file, pcm)) state.SkipWithError("LoadPcm failed");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!fmAudio->SavePcm(file, pcm)) state.SkipWithError("SavePcm failed");
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["file_MB"] = QFile(file).size() / 1e6;
}

}  // namespace

BENCHMARK(BM_PlayHourOfImaToFirstBufferQueued)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LoadPcmOfAnHourOfIma)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SavePcmOfAnHourIntoIma)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CpuWhilePlaying8kHz)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RssOverTenPlaybacks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Without a sound server: the virtual sound card, not a notice nobody answers.
    if (qEnvironmentVariableIsEmpty("QVR_AUDIO_OUTPUT") && !TSinkWaveOutSystem::ServerAvailable())
        qputenv("QVR_AUDIO_OUTPUT", "virtual");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
