/*
 * Exports a WAV recording to Opus, MP3, FLAC or 16-bit WAV through libsndfile. ExportRecording
 * reads the whole data segment through the RIFF reader and converts it to 16-bit PCM at a rate the
 * target encoder takes, collecting it in memory. It then writes a temporary file and renames it
 * into place. ExportRate, CompressionLevel and CanWrite decide the sample rate, the bit rate and
 * whether the installed library can encode the format; failures surface as EExportError.
 */
#include "audio/export/AudioExport.h"

#include "audio/AudioConvertor.h"
#include "audio/RiffAudioReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace qvr {

namespace {

int SndfileFormat(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Opus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case TExportFormat::Mp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case TExportFormat::Flac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case TExportFormat::Wav16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    }
    return 0;
}

// The rates each format's encoder takes; empty: any.
std::vector<int> RatesOf(TExportFormat format)
{
    switch (format) {
    // The lists are ascending, which the upper_bound in ExportRate needs.
    case TExportFormat::Opus: return {8000, 12000, 16000, 24000, 48000};
    case TExportFormat::Mp3: return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    default: return {};
    }
}

// libsndfile sets a lossy encoder's bit rate through a "compression level"
// from 0 (best) to 1 (smallest), spread evenly over the encoder's range:
// per channel 6 to 256 kbit/s for Opus; for MP3 by MPEG version, 8 to 64
// (rates up to 12 kHz), 8 to 160 (up to 24 kHz) or 32 to 320 kbit/s.
double CompressionLevel(TExportFormat format, int rate, int kbps)
{
    double low = 6, high = 256;
    if (format == TExportFormat::Mp3) {
        low = rate >= 32000 ? 32 : 8;
        high = rate <= 12000 ? 64 : rate <= 24000 ? 160 : 320;
    }
    const double k = std::clamp<double>(kbps, low, high);
    // Example: Opus at 16 kbit/s gives 1 - 10/250 = 0.96, and MP3 at 8 kHz and 32 kbit/s gives 1 -
    // 24/56, about 0.57. A bit rate outside the range is clamped first.
    return 1.0 - (k - low) / (high - low);
}

struct TSndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

}  // namespace

const std::vector<TExportFormatInfo>& ExportFormats()
{
    // Built once, on first use, and shared by every caller.
    static const std::vector<TExportFormatInfo> formats = {
        {.Format = TExportFormat::Opus, .Name = QStringLiteral("Opus"), .Extension = QStringLiteral("opus"),
         .Lossy = true, .DefaultKbps = 16},
        {.Format = TExportFormat::Mp3, .Name = QStringLiteral("MP3"), .Extension = QStringLiteral("mp3"),
         .Lossy = true, .DefaultKbps = 32},
        {.Format = TExportFormat::Flac, .Name = QStringLiteral("FLAC"), .Extension = QStringLiteral("flac")},
        {.Format = TExportFormat::Wav16, .Name = QStringLiteral("WAV, 16-bit PCM"), .Extension = QStringLiteral("wav")},
    };
    return formats;
}

const TExportFormatInfo& ExportFormatInfo(TExportFormat format)
{
    for (const TExportFormatInfo& info : ExportFormats()) {
        if (info.Format == format) return info;
    }
    // A format not in the list falls back to the first entry, Opus.
    return ExportFormats().front();
}

QString ExportName(const QString& wavFile, const QString& folder, TExportFormat format)
{
    // completeBaseName drops only the last suffix: a.b.wav becomes a.b.opus inside folder.
    return QDir(folder).filePath(QFileInfo(wavFile).completeBaseName() + QLatin1Char('.') +
                                 ExportFormatInfo(format).Extension);
}

int ExportRate(TExportFormat format, int rate)
{
    const std::vector<int> rates = RatesOf(format);
    // A rate the encoder lacks moves up to the next one it has: for Opus, 11025 Hz becomes 12000,
    // and 96000, above every entry, becomes 48000.
    if (rates.empty() || std::find(rates.begin(), rates.end(), rate) != rates.end()) return rate;
    const auto above = std::upper_bound(rates.begin(), rates.end(), rate);
    return above == rates.end() ? rates.back() : *above;
}

bool CanWrite(TExportFormat format)
{
    SF_INFO info{};
    // A mono 8 kHz probe, enough to ask whether the library can encode the format at all.
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SndfileFormat(format);
    return sf_format_check(&info) == SF_TRUE;
}

void ExportRecording(const QString& wavFile, const QString& outFile, const TExportChoice& choice)
{
    const TExportFormatInfo& info = ExportFormatInfo(choice.Format);
    if (!CanWrite(choice.Format))
        throw EExportError(("This system's libsndfile cannot write " + info.Name + " files").toStdString());

    // The whole recording as 16-bit PCM first: a recording is minutes of
    // 8 kHz speech, a few megabytes at most.
    QFile in(wavFile);
    if (!in.open(QIODevice::ReadOnly))
        throw EExportError(("Cannot open file " + wavFile + ": " + in.errorString()).toStdString());
    std::vector<std::uint8_t> pcm;
    int rate = 0;
    int channels = 0;
    try {
        TdeRIFFAudioReader reader(in);
        rate = ExportRate(choice.Format, static_cast<int>(reader.Format().SamplesPerSec()));
        // The output keeps the recording's channels, held to one or two.
        channels = std::clamp<int>(reader.Format().Channels(), 1, 2);
        TdeAudioConvertor converter;
        converter.SetFormatIn(reader.Format());
        converter.SetFormatOut(PcmBlock(static_cast<std::uint32_t>(rate), 16, channels));
        converter.OnAudioConverted = [&pcm](TdeAudioConvertor&, std::span<const std::uint8_t> audio) {
            pcm.insert(pcm.end(), audio.begin(), audio.end());
        };
        converter.Open();
        // What the file holds: a header may claim more than a cut-off file has.
        qint64 left = std::min<qint64>(reader.SegmentSize(0), in.size() - reader.DataOffset());
        reader.SeekSegment(0);
        std::vector<std::uint8_t> buffer;
        // Reads in whole blocks, about 64 KiB at a time: a block align of 4 gives 65536 bytes, and
        // one of 3 gives 65535.
        const qint64 align = std::max<qint64>(1, reader.Format().BlockAlign());
        const qint64 piece = std::max<qint64>(align, 65536 / align * align);
        while (left > 0) {
            buffer.resize(static_cast<std::size_t>(std::min(piece, left)));
            const qint64 got = in.read(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()));
            // A failed or empty read ends the loop, and what was read before it is still exported.
            if (got <= 0) break;
            converter.Convert(buffer.data(), static_cast<int>(got));
            left -= got;
        }
        converter.Flush();
        converter.Close();
    } catch (const EExportError&) {
        throw;
    } catch (const std::exception& e) {
        throw EExportError(("Cannot decode " + wavFile + ": ").toStdString() + e.what());
    }

    // Written beside its place, then renamed: the only file libsndfile
    // handles is our own temporary one.
    const QString part = outFile + QStringLiteral(".part");
    // A part file left over from an earlier attempt is removed first.
    QFile::remove(part);
    SF_INFO out{};
    out.samplerate = rate;
    out.channels = channels;
    out.format = SndfileFormat(choice.Format);
    bool written = false;
    QString reason;
    {
        // The closer closes the file on every way out of this block.
        std::unique_ptr<SNDFILE, TSndfileCloser> file(sf_open(QFile::encodeName(part).constData(), SFM_WRITE, &out));
        if (!file) {
            reason = QString::fromUtf8(sf_strerror(nullptr));
        } else {
            if (info.Lossy) {
                double level = CompressionLevel(choice.Format, rate, choice.Kbps);
                sf_command(file.get(), SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
            }
            // A trailing odd byte or half frame is dropped.
            const sf_count_t frames = static_cast<sf_count_t>(pcm.size() / (2 * static_cast<std::size_t>(channels)));
            std::vector<short> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<short>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
            written = sf_writef_short(file.get(), samples.data(), frames) == frames;
            if (!written) reason = QString::fromUtf8(sf_strerror(file.get()));
            // Closing writes the last frames and the header: it can fail too.
            written = written && sf_close(file.release()) == 0;
            if (!written && reason.isEmpty()) reason = QStringLiteral("the file could not be completed");
        }
    }
    if (written) {
        // QFile::rename does not replace an existing file, so the old export is removed first.
        QFile::remove(outFile);
        written = QFile::rename(part, outFile);
        if (!written) reason = QStringLiteral("it could not take the name ") + outFile;
    }
    if (!written) {
        // On any failure, the part file is removed before the error is raised.
        QFile::remove(part);
        throw EExportError(("Cannot write " + outFile + ": " + reason).toStdString());
    }
}

}  // namespace qvr
