// The live-call voice path: bytes as the modem sends them (DLE-shielded
// 8 kHz 8-bit PCM in 512-byte arrivals) through the engine into the IMA
// ADPCM file converter and the WAV writer, the display converter, the
// end-of-call analysis and the level drawing. Reports the speed against
// real time and the allocations made per arrival.
//
//   build-bench/bin/engine_bench     (configure with -DQVR_BUILD_BENCH=ON)

#include "audio/RiffAudioWriter.h"
#include "audio/WaveFormat.h"
#include "audio/display/LevelDisplay.h"
#include "engine/ModemEngine.h"
#include "profile/ProgramState.h"
#include "settings/SettingsStore.h"
#include "settings/config/IniFile.h"

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace qvr;

// A port that hands each arrival to the engine at once.
class TBenchPort final : public TComPort {
public:
    void Push(const QByteArray& bytes) { Deliver(bytes); }

protected:
    void DeviceOpen() override {}
    void DeviceClose() override {}
    qint64 DeviceBytesToWrite() const override { return 0; }
    void DeviceWrite(const QByteArray&) override {}
};

// 60 minutes of speech-like 8-bit audio with pauses, shielded as a modem sends it.
QByteArray ModemStream(int seconds)
{
    QByteArray out;
    out.reserve(seconds * 8000 * 101 / 100);
    std::uint32_t x = 7;
    for (int i = 0; i < seconds * 8000; ++i) {
        const double t = i / 8000.0;
        const bool speaking = std::fmod(t, 7.0) < 5.0;
        x = x * 1664525u + 1013904223u;
        const double voice = speaking ? 45 * std::sin(2 * M_PI * (140 + 40 * std::sin(t)) * t) * (0.6 + 0.4 * std::sin(3.3 * t)) : 0;
        const double noise = ((x >> 24) - 128) / 64.0;
        const auto s = static_cast<std::uint8_t>(std::clamp(128 + std::lround(voice + noise), 0L, 255L));
        out += char(s);
        if (s == 0x10) out += char(s);
    }
    return out;
}

void BM_VoicePath(benchmark::State& state)
{
    const int kSeconds = static_cast<int>(state.range(0));
    QTemporaryDir home;
    TIniFile ini(home.filePath("qvr.ini"));
    IniFile = &ini;
    AppDir = home.path();
    TfmSettings settings(FormatDescription);
    fmSettings = &settings;
    settings.RecordConvert.SetFormatOut(ImaAdpcmBlock());
    ini.WriteBinaryStream("Modem compression", "Bin", PlaybackPcmBlock().ToBytes());
    CurCompression.Name = QStringLiteral("UNSIGNED PCM");
    CurCompression.bps = QStringLiteral("8");
    CurCompression.vsr = QStringLiteral("8000");

    QWidget panel;
    panel.resize(478, 60);
    TLevelDisplay display(&panel);
    panel.show();

    // Arrivals made beforehand, as the serial port hands them over.
    const QByteArray stream = ModemStream(kSeconds);
    std::vector<QByteArray> arrivals;
    for (qsizetype at = 0; at + 512 <= stream.size(); at += 512) arrivals.push_back(stream.mid(at, 512));
    long chunks = 0;
    long allocated = 0;
    for (auto _ : state) {
        auto owned = std::make_unique<TBenchPort>();
        TBenchPort& port = *owned;
        TfmModem modem(std::move(owned));
        modem.DisplayData = [&display](const TDisp& block) { display.DisplayData(block); };
        modem.OpenPort(1, false);
        QBuffer file;
        file.open(QIODevice::ReadWrite);
        file.buffer().reserve(kSeconds * 4100 + 1024);
        TdeRIFFAudioWriter writer(file);
        writer.SetFormat(settings.RecordConvert.FormatOut());
        WavWriter = &writer;
        modem.BeginReception();
        // Warm up: the converters size their buffers on the first pieces.
        std::size_t at = 0;
        for (; at < 64; ++at) port.Push(arrivals[at]);
        allocations = 0;
        counting = true;
        for (; at < arrivals.size(); ++at) {
            port.Push(arrivals[at]);
            ++chunks;
        }
        counting = false;
        allocated += allocations;
        benchmark::DoNotOptimize(writer.BytesWritten());
        modem.EndReception();
        WavWriter = nullptr;
    }
    const double seconds = static_cast<double>(kSeconds);
    state.counters["realtime_x"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.counters["allocs_per_arrival"] = static_cast<double>(allocated) / static_cast<double>(chunks);
    fmSettings = nullptr;
    IniFile = nullptr;
}
BENCHMARK(BM_VoicePath)->Arg(3600)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
