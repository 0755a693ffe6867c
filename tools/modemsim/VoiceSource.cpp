/*
 * Turns the text form of a line program into segments and plays them as 16-bit samples at one
 * rate. ParseVoiceProgram splits the text at commas into TVoiceSegment values and reads their
 * durations through ParseDuration. TVoiceSource walks those segments with an index, a position and
 * a length in samples, and reads each WAV clip through ReadWavAsMono16 only when its segment is
 * entered. Next hands out pieces that never cross a segment boundary, stops at each DLE event to
 * return it alone, and yields silence once the program has run out.
 */
#include "VoiceSource.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <QtEndian>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace qvr::modemsim {

namespace {

// Wraps ParseDuration so that a bad value aborts the whole program, with the segment's full text
// in the message.
double ParseSeconds(const QString& text, const QString& segment)
{
    const auto seconds = ParseDuration(text);
    if (!seconds) throw std::invalid_argument(("bad duration in voice segment: " + segment).toStdString());
    return *seconds;
}

// Little-endian readers for WAV header fields; the caller must make sure that 4 or 2 bytes exist
// at `at`.
std::uint32_t Le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

std::uint16_t Le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

}  // namespace

std::optional<double> ParseDuration(const QString& text)
{
    QString t = text.trimmed().toLower();
    double scale = 1.0;
    // "ms" is tested before "s" because "500ms" also ends in 's'. So "500ms" gives 500 × 0.001 =
    // 0.5, "2m" gives 2 × 60 = 120, and a bare "1.5" keeps the scale of 1.
    if (t.endsWith(QLatin1String("ms"))) {
        scale = 0.001;
        t.chop(2);
    } else if (t.endsWith(QLatin1Char('s'))) {
        t.chop(1);
    } else if (t.endsWith(QLatin1Char('m'))) {
        scale = 60.0;
        t.chop(1);
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Empty text, anything other than a number left before the unit, and negative values all give
    // nullopt.
    if (!ok || v < 0) return std::nullopt;
    return v * scale;
}

TVoiceProgram ParseVoiceProgram(const QString& text, const QString& baseDir)
{
    TVoiceProgram program;
    // Empty parts between commas are skipped, so "silence,,busy" gives two segments.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        TVoiceSegment seg;
        QString body = part;
        // The last '@' splits off the duration, so a clip path that contains '@' still parses when
        // a duration follows it.
        const qsizetype at = part.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            seg.durationSec = ParseSeconds(part.mid(at + 1), part);
            body = part.left(at);
        }
        const qsizetype colon = body.indexOf(QLatin1Char(':'));
        const QString kind = (colon < 0 ? body : body.left(colon)).toLower();
        const QString arg = colon < 0 ? QString() : body.mid(colon + 1);
        auto bad = [&] { return std::invalid_argument(("bad voice segment: " + part).toStdString()); };
        if (kind == QLatin1String("silence")) {
            seg.kind = TVoiceSegment::Kind::Silence;
        } else if (kind == QLatin1String("tone")) {
            // tone:FREQ[+FREQ][:ON/OFF], e.g. tone:425:0.5/0.5
            seg.kind = TVoiceSegment::Kind::Tone;
            // "tone:350+440:0.5/0.5" gives the fields "350+440" and "0.5/0.5". The first holds one
            // or two frequencies joined by '+'. The second holds the on and off times, each parsed
            // as a duration, so "500ms/500ms" works too.
            const QStringList fields = arg.split(QLatin1Char(':'));
            for (const QString& f : fields.value(0).split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
                bool ok = false;
                const double hz = f.toDouble(&ok);
                if (!ok || hz <= 0) throw bad();
                seg.freqsHz.push_back(hz);
            }
            if (seg.freqsHz.empty() || seg.freqsHz.size() > 2) throw bad();
            if (fields.size() > 1) {
                const QStringList cadence = fields[1].split(QLatin1Char('/'));
                if (cadence.size() != 2) throw bad();
                seg.onSec = ParseSeconds(cadence[0], part);
                seg.offSec = ParseSeconds(cadence[1], part);
            }
        } else if (kind == QLatin1String("busy")) {  // North American busy: 480+620 Hz, 0.5 s on, 0.5 s off
            seg.kind = TVoiceSegment::Kind::Tone;
            seg.freqsHz = {480, 620};
            seg.onSec = seg.offSec = 0.5;
        } else if (kind == QLatin1String("dial")) {  // North American dial tone: 350+440 Hz steady
            seg.kind = TVoiceSegment::Kind::Tone;
            seg.freqsHz = {350, 440};
        } else if (kind == QLatin1String("noise")) {
            seg.kind = TVoiceSegment::Kind::Noise;
            // A bare "noise" keeps the default level of 0.25; an explicit level must lie within 0
            // to 1.
            if (!arg.isEmpty()) {
                bool ok = false;
                seg.level = arg.toDouble(&ok);
                if (!ok || seg.level < 0 || seg.level > 1) throw bad();
            }
        } else if (kind == QLatin1String("wav")) {
            if (arg.isEmpty()) throw bad();
            seg.kind = TVoiceSegment::Kind::Wav;
            // A relative path is joined to baseDir only when one was given; otherwise QFile later
            // resolves it against the working directory.
            seg.wavPath = QDir::isRelativePath(arg) && !baseDir.isEmpty() ? QDir(baseDir).filePath(arg) : arg;
        } else if (kind == QLatin1String("dle")) {
            // An event takes exactly one character and no "@duration", because it is reported once
            // and has no length in samples.
            if (arg.size() != 1 || seg.durationSec >= 0) throw bad();
            seg.kind = TVoiceSegment::Kind::Event;
            seg.event = arg.at(0).toLatin1();
        } else {
            throw bad();
        }
        program.push_back(seg);
    }
    return program;
}

std::vector<std::int16_t> ReadWavAsMono16(const QString& path, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray b = file.readAll();
    auto bad = [&](const char* why) { return std::runtime_error(path.toStdString() + ": " + why); };
    // The first 12 bytes must be "RIFF", a size, then "WAVE".
    if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") throw bad("not a WAV file");
    int channels = 0, srcRate = 0, bits = 0;
    QByteArray data;
    // Walks the RIFF chunks. Each has a 4-byte id and a 4-byte little-endian size, and a chunk of
    // odd size is followed by a pad byte, hence size & 1. A later "fmt " or "data" chunk replaces
    // an earlier one.
    for (qsizetype at = 12; at + 8 <= b.size();) {
        const QByteArray id = b.mid(at, 4);
        const qsizetype size = Le32(b, at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
            // In the fmt body, format tag 1 is plain PCM. The channel count sits at offset 2, the
            // sample rate at 4 and the bits per sample at 14.
            if (Le16(b, body) != 1) throw bad("only PCM WAV files can be played");
            channels = Le16(b, body + 2);
            srcRate = int(Le32(b, body + 4));
            bits = Le16(b, body + 14);
        } else if (id == "data") {
            // A data chunk whose stated size runs past the end of the file is cut to the bytes
            // present.
            data = b.mid(body, std::min(size, b.size() - body));
        }
        at = body + size + (size & 1);
    }
    if (channels < 1 || srcRate < 1 || (bits != 8 && bits != 16)) throw bad("only 8- or 16-bit PCM WAV files can be played");

    // Channels are averaged into mono. 8-bit samples are unsigned around 128 and are scaled by
    // 256, so 255 becomes 127 × 256 = 32512 and 0 becomes -32768.
    const int frameBytes = channels * bits / 8;
    const qsizetype frames = data.size() / frameBytes;
    std::vector<double> mono(std::size_t(frames), 0.0);
    for (qsizetype f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const char* p = data.constData() + f * frameBytes + c * bits / 8;
            sum += bits == 8 ? (std::uint8_t(*p) - 128) * 256.0 : double(qFromLittleEndian<qint16>(p));
        }
        mono[std::size_t(f)] = sum / channels;
    }
    // Linear interpolation is enough for a test signal.
    std::vector<std::int16_t> out;
    if (frames == 0) return out;
    // The length scales by the rate ratio: 44100 frames at 44100 Hz become 8000 samples at 8000
    // Hz. Each output sample is read at source position x = i × 5.5125, between frames i0 and i1,
    // and i1 is clamped to the last frame.
    const auto count = std::int64_t(double(frames) * rate / srcRate);
    out.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const double x = double(i) * srcRate / rate;
        const auto i0 = std::size_t(x);
        const std::size_t i1 = std::min(i0 + 1, mono.size() - 1);
        const double v = mono[i0] + (mono[i1] - mono[i0]) * (x - double(i0));
        out.push_back(std::int16_t(std::lround(std::clamp(v, -32768.0, 32767.0))));
    }
    return out;
}

TVoiceSource::TVoiceSource(TVoiceProgram program, int rate) : program_(std::move(program)), rate_(rate)
{
    // Entering the first segment here means that a WAV clip at the start of the program is read,
    // and can throw, while the source is being built.
    EnterSegment();
}

void TVoiceSource::EnterSegment()
{
    // Resets the per-segment state. Past the end of the program the length stays -1, and Next then
    // gives unbounded silence.
    pos_ = 0;
    length_ = -1;
    clip_.clear();
    if (index_ >= program_.size()) return;
    const TVoiceSegment& seg = program_[index_];
    if (seg.kind == TVoiceSegment::Kind::Wav) {
        clip_ = ReadWavAsMono16(seg.wavPath, rate_);
        length_ = std::int64_t(clip_.size());
    }
    // An explicit duration overrides a clip's own length. A duration longer than the clip repeats
    // it, because Sample wraps n by the clip size.
    if (seg.durationSec >= 0) length_ = std::llround(seg.durationSec * rate_);
}

std::int16_t TVoiceSource::Sample(const TVoiceSegment& seg, std::int64_t n)
{
    switch (seg.kind) {
    case TVoiceSegment::Kind::Tone: {
        const double t = double(n) / rate_;
        // The cadence uses the sample index within the segment, so each tone segment starts in its
        // on phase. With 0.5/0.5, t = 0.7 gives fmod 0.7 ≥ 0.5, which is an off sample.
        if (seg.onSec > 0 && std::fmod(t, seg.onSec + seg.offSec) >= seg.onSec) return 0;
        double v = 0;
        for (double f : seg.freqsHz) v += std::sin(2 * std::numbers::pi * f * t);
        // The frequencies are averaged, so two tones at level 0.25 peak at about 0.25 × 32767 ≈
        // 8192.
        return std::int16_t(std::lround(v / double(seg.freqsHz.size()) * seg.level * 32767));
    }
    case TVoiceSegment::Kind::Noise: {
        // Noise comes from the member generator with its fixed seed, so one program gives the same
        // noise on every run.
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        return std::int16_t(std::lround(d(noise_) * seg.level * 32767));
    }
    case TVoiceSegment::Kind::Wav:
        return clip_.empty() ? 0 : clip_[std::size_t(n % std::int64_t(clip_.size()))];
    default:
        return 0;
    }
}

TVoiceSource::TPiece TVoiceSource::Next(int maxSamples)
{
    TPiece piece;
    // Moves past segments that have played their full length, including zero-length ones such as
    // an empty clip. An unbounded segment (length -1) is never left, and an event stops the walk
    // so that it gets reported.
    while (index_ < program_.size() && length_ >= 0 && pos_ >= length_ &&
           program_[index_].kind != TVoiceSegment::Kind::Event) {
        ++index_;
        EnterSegment();
    }
    // An event piece carries no samples. The following segment is entered at once, so the next
    // call carries on with it.
    if (index_ < program_.size() && program_[index_].kind == TVoiceSegment::Kind::Event) {
        piece.event = program_[index_].event;
        ++index_;
        EnterSegment();
        return piece;
    }
    std::int64_t n = maxSamples;
    // A piece stops at its segment's end, so an event that follows arrives between pieces. Past
    // the end of the program, or in an unbounded segment, the full maxSamples are given.
    if (index_ < program_.size() && length_ >= 0) n = std::min(n, length_ - pos_);
    piece.samples.reserve(std::size_t(n));
    const TVoiceSegment silence;
    // After the last segment, a default-built segment (Silence) yields zeros.
    const TVoiceSegment& seg = index_ < program_.size() ? program_[index_] : silence;
    for (std::int64_t i = 0; i < n; ++i) piece.samples.push_back(Sample(seg, pos_ + i));
    pos_ += n;
    return piece;
}

}  // namespace qvr::modemsim
