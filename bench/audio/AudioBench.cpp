// Conversions through TdeAudioConvertor on 60 minutes of 8 kHz material:
// IMA ADPCM to 8-bit PCM, 8-bit PCM to IMA ADPCM, mu-law to 16-bit PCM and
// 11025 Hz stereo 8-bit PCM to 8000 Hz mono 8-bit.
//
// The material comes from the WAV files in $QVR_BENCH_DIR (ima.wav, u8.wav,
// mulaw.wav, st11.wav; bench/compare_audio.sh makes them with sox); without
// it the bench makes its own. "File" cases read and write WAV files with
// the reader and writer as a conversion program would; "Memory" cases
// measure the converter alone; "Engine" cases feed 2048-byte pieces as the
// recorder does.

#include "audio/AudioConvertor.h"
#include "audio/RiffAudioReader.h"
#include "audio/RiffAudioWriter.h"
#include "audio/acm/AcmTypes.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

using namespace qvr;

namespace {

// One hour of material, in seconds. Report uses this constant, not the size of the data read, to
// compute x_real_time, so files given through QVR_BENCH_DIR are counted as an hour long whatever
// their real length.
constexpr double kSeconds = 3600;

// Starts from 8 kHz 8-bit mono PCM and changes only the format tag. The mu-law material and the
// mu-law targets therefore share the rate, width and channel count of that PCM block.
TdeWaveFormat MuLaw()
{
    TdeWaveFormat f = PcmBlock(8000, 8, 1);
    f.SetFormatTag(acm::TagMuLaw);
    return f;
}

// One material file kept in memory: the format its reader reports, the audio of segment 0, and the
// path that the File cases reopen on each iteration.
struct TMaterial {
    TdeWaveFormat Format;
    std::vector<std::uint8_t> Audio;
    QString File;
};

// The QTemporaryDir is a function-local static. It is made on the first call and kept until the
// process ends, so every call without QVR_BENCH_DIR returns the same folder. An empty variable
// counts as unset.
QString Folder()
{
    static QTemporaryDir own;
    const QString given = qEnvironmentVariable("QVR_BENCH_DIR");
    return given.isEmpty() ? own.path() : given;
}

// The whole buffer goes to the writer in one Write call. The writer is declared after the file, so
// it is destroyed first, while the file is still open.
void WriteWav(const QString& name, const TdeWaveFormat& format, const std::vector<std::uint8_t>& audio)
{
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    TdeRIFFAudioWriter writer(f);
    writer.SetFormat(format);
    writer.Write(audio);
}

// Feeds the buffer in pieces of 65,536 bytes, with a shorter last piece. For example, 100,000
// bytes go in as 65,536 and then 34,464. Each output piece the converter hands to OnAudioConverted
// is appended to the result.
std::vector<std::uint8_t> ConvertAll(const TdeWaveFormat& in, const TdeWaveFormat& out, const std::vector<std::uint8_t>& audio)
{
    TdeAudioConvertor c;
    c.SetFormatIn(in);
    c.SetFormatOut(out);
    std::vector<std::uint8_t> result;
    c.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> a) { result.insert(result.end(), a.begin(), a.end()); };
    c.Open();
    for (std::size_t at = 0; at < audio.size(); at += 65536)
        c.Convert(std::span(audio).subspan(at, std::min<std::size_t>(65536, audio.size() - at)));
    return result;
}

// Made here only when no material was given: a buzz with moving pitch and
// syllable-rate loudness.
void MakeMaterial(const QString& dir)
{
    // 3600 × 8000 gives 28,800,000 samples, so s16 holds 57,600,000 bytes of 16-bit audio.
    const std::size_t n = static_cast<std::size_t>(kSeconds * 8000);
    std::vector<std::uint8_t> s16(n * 2);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 8000;
        // The phase advances by the current frequency divided by the rate. The pitch swings
        // between 55 and 145 Hz and completes one cycle every 1/0.37, about 2.7 s.
        phase += 2 * M_PI * (100 + 45 * std::sin(2 * M_PI * 0.37 * t)) / 8000;
        // Loudness is the positive half of a 3.3 Hz sine, so sound comes in bursts with silence
        // between them. The three partials sum to at most 1.6, so peaks stay near 19,200.
        const double v = 12000 * std::max(0.0, std::sin(2 * M_PI * 3.3 * t)) *
                         (std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.2 * std::sin(5 * phase));
        const auto s = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        // memcpy places the sample's two bytes into the byte buffer without an aliasing cast.
        std::memcpy(&s16[2 * i], &s, 2);
    }
    // Every material file is derived from this one 16-bit signal by the converter being measured.
    // st11.wav is converted up to 11025 Hz stereo 8-bit, so the St11 cases have something to
    // convert back down.
    const TdeWaveFormat pcm16 = PcmBlock(8000, 16, 1);
    WriteWav(dir + "/u8.wav", PcmBlock(8000, 8, 1), ConvertAll(pcm16, PcmBlock(8000, 8, 1), s16));
    WriteWav(dir + "/ima.wav", ImaAdpcmBlock(), ConvertAll(pcm16, ImaAdpcmBlock(), s16));
    WriteWav(dir + "/mulaw.wav", MuLaw(), ConvertAll(pcm16, MuLaw(), s16));
    WriteWav(dir + "/st11.wav", PcmBlock(11025, 8, 2), ConvertAll(pcm16, PcmBlock(11025, 8, 2), s16));
}

// Loads each file once and caches it by name. The returned reference stays valid as later names
// are added, because std::map nodes do not move on insertion.
const TMaterial& Material(const char* name)
{
    static std::map<std::string, TMaterial> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const QString dir = Folder();
    // Only ima.wav is checked. When it is missing, all four files are made in the folder.
    if (!QFile::exists(dir + "/ima.wav")) MakeMaterial(dir);
    TMaterial m;
    m.File = dir + "/" + name;
    QFile f(m.File);
    f.open(QIODevice::ReadOnly);
    TdeRIFFAudioReader reader(f);
    m.Format = reader.Format();
    // The buffer is sized to segment 0, then shrunk to the count ReadSegment returns.
    m.Audio.resize(reader.SegmentSize(0));
    m.Audio.resize(static_cast<std::size_t>(reader.ReadSegment(0, m.Audio.data(), static_cast<std::int64_t>(m.Audio.size()))));
    return cache.emplace(name, std::move(m)).first->second;
}

// Bytes processed are the input size times the iterations. x_real_time is a rate: audio seconds
// divided by elapsed time. For example, 2.0 means one hour converted in 30 minutes.
void Report(benchmark::State& state, std::size_t bytesIn)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesIn));
    state.counters["x_real_time"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The converter alone: audio in memory, output handed to a sink.
void Memory(benchmark::State& state, const char* file, TdeWaveFormat out, std::size_t piece)
{
    const TMaterial& m = Material(file);
    // A fresh converter per iteration, so each timing includes its construction, Open and Close as
    // well as the conversion.
    for (auto _ : state) {
        TdeAudioConvertor c;
        c.SetFormatIn(m.Format);
        c.SetFormatOut(out);
        std::size_t produced = 0;
        c.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> a) {
            // DoNotOptimize on the data and on the running total stops the compiler from dropping
            // the sink and the work feeding it.
            benchmark::DoNotOptimize(a.data());
            produced += a.size();
        };
        c.Open();
        for (std::size_t at = 0; at < m.Audio.size(); at += piece)
            c.Convert(std::span(m.Audio).subspan(at, std::min(piece, m.Audio.size() - at)));
        c.Close();
        benchmark::DoNotOptimize(produced);
    }
    Report(state, m.Audio.size());
}

// As a conversion program: read the WAV file, convert, write a WAV file.
void File(benchmark::State& state, const char* file, TdeWaveFormat out)
{
    const TMaterial& m = Material(file);
    // Every File case writes the same target, truncated at each open.
    const QString target = Folder() + "/bench-out.wav";
    constexpr std::size_t piece = 65536;
    std::vector<char> buffer(piece);
    for (auto _ : state) {
        QFile in(m.File);
        in.open(QIODevice::ReadOnly);
        TdeRIFFAudioReader reader(in);
        QFile outFile(target);
        outFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        TdeRIFFAudioWriter writer(outFile);
        writer.SetFormat(out);
        TdeAudioConvertor c;
        c.SetFormatIn(reader.Format());
        c.SetFormatOut(out);
        c.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> a) { writer.Write(a); };
        c.Open();
        // The raw in.read calls below rely on the file position that SeekSegment leaves at segment
        // 0's data. Reader and QFile share that position.
        reader.SeekSegment(0);
        std::int64_t left = reader.SegmentSize(0);
        while (left > 0) {
            const qint64 got = in.read(buffer.data(), std::min<std::int64_t>(left, piece));
            // A read that returns nothing or fails ends the loop even while bytes are still left.
            if (got <= 0) break;
            c.Convert(buffer.data(), static_cast<int>(got));
            left -= got;
        }
        c.Close();
    }
    // Reports the in-memory material size, as Memory does, so File and Memory rates compare
    // directly.
    Report(state, m.Audio.size());
}

constexpr std::size_t kPiece = 65536;
// Pieces of 2048 bytes, as the recorder delivers them. Smaller pieces mean 32 times as many
// Convert calls as kPiece.
constexpr std::size_t kEnginePiece = 2048;

}  // namespace

// UseRealTime measures wall time, so the File cases include the disk reads and writes.
BENCHMARK_CAPTURE(File, ImaToPcm8, "ima.wav", PlaybackPcmBlock())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(File, Pcm8ToIma, "u8.wav", ImaAdpcmBlock())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(File, MuLawToPcm16, "mulaw.wav", PcmBlock(8000, 16, 1))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(File, St11ToMono8k, "st11.wav", PlaybackPcmBlock())->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Memory, ImaToPcm8, "ima.wav", PlaybackPcmBlock(), kPiece)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Memory, Pcm8ToIma, "u8.wav", ImaAdpcmBlock(), kPiece)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Memory, MuLawToPcm16, "mulaw.wav", PcmBlock(8000, 16, 1), kPiece)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Memory, St11ToMono8k, "st11.wav", PlaybackPcmBlock(), kPiece)->Unit(benchmark::kMillisecond)->UseRealTime();
// The Engine cases repeat two Memory conversions with recorder-sized pieces. Any gap between the
// two shows the per-call cost.
BENCHMARK_CAPTURE(Memory, EngineImaToPcm8, "ima.wav", PlaybackPcmBlock(), kEnginePiece)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Memory, EnginePcm8ToIma, "u8.wav", ImaAdpcmBlock(), kEnginePiece)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
