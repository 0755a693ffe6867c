/*
 * Helpers shared by the audio tests. ConvertAll opens a convertor for a format pair, feeds it the
 * input in pieces and gathers what its callback hands back. WavBytes wraps coded audio in a RIFF
 * file in memory. G711 makes a G.711 block by retagging an 8-bit PCM block. The remaining helpers
 * run sox and soxi, turn files and byte arrays into byte vectors, and compare 8-bit audio.
 */
#include "AudioTestSupport.h"

#include "audio/AudioConvertor.h"
#include "audio/RiffAudioWriter.h"
#include "audio/acm/AcmTypes.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace qvr::test {

std::vector<std::uint8_t> ConvertAll(const TdeWaveFormat& in, const TdeWaveFormat& out,
                                     const std::vector<std::uint8_t>& input, std::size_t piece)
{
    TdeAudioConvertor convertor;
    convertor.SetFormatIn(in);
    convertor.SetFormatOut(out);
    std::vector<std::uint8_t> result;
    convertor.OnAudioConverted = [&](TdeAudioConvertor&, std::span<const std::uint8_t> audio) {
        result.insert(result.end(), audio.begin(), audio.end());
    };
    convertor.Open();
    // A piece of 0 means the whole input in one call; the max keeps the step above zero, so the
    // loop always advances.
    if (piece == 0) piece = std::max<std::size_t>(input.size(), 1);
    for (std::size_t at = 0; at < input.size(); at += piece)
        convertor.Convert(std::span(input).subspan(at, std::min(piece, input.size() - at)));
    convertor.Close();
    return result;
}

QByteArray WavBytes(const TdeWaveFormat& format, const std::vector<std::uint8_t>& audio)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TdeRIFFAudioWriter writer(buffer);
        writer.SetFormat(format);
        writer.Write(audio);
    }
    return buffer.data();
}

TdeWaveFormat G711(std::uint16_t tag, std::uint32_t rate, int channels)
{
    TdeWaveFormat f = PcmBlock(rate, 8, channels);
    f.SetFormatTag(tag);
    return f;
}

bool HaveSox()
{
    return !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
}

bool Sox(const QStringList& arguments, QByteArray* out, QString* errors)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), arguments);
    // After a minute without finishing, the result is false and no output is copied out.
    if (!sox.waitForFinished(60000)) return false;
    if (out) *out = sox.readAllStandardOutput();
    if (errors) *errors = QString::fromUtf8(sox.readAllStandardError());
    return sox.exitStatus() == QProcess::NormalExit && sox.exitCode() == 0;
}

QString SoxInfo(const QString& option, const QString& file)
{
    QProcess soxi;
    soxi.start(QStringLiteral("soxi"), {option, file});
    // The wait result is not checked, so a timeout or a missing soxi yields whatever was printed,
    // possibly an empty string.
    soxi.waitForFinished(30000);
    return QString::fromUtf8(soxi.readAllStandardOutput()).trimmed();
}

std::vector<std::uint8_t> ReadFileBytes(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return Bytes(f.readAll());
}

std::vector<std::uint8_t> Bytes(const QByteArray& bytes)
{
    return std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                     reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size());
}

double SnrDb(const QByteArray& want, const QByteArray& got)
{
    double signal = 0;
    double noise = 0;
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
        const double w = std::uint8_t(want[i]) - 128.0;
        const double g = std::uint8_t(got[i]) - 128.0;
        signal += w * w;
        noise += (w - g) * (w - g);
    }
    // Samples are unsigned 8-bit centred on 128, and only the common length is compared. For
    // example, want 138 and got 137 give 100 / 1, which is 20 dB; identical input returns 99.
    return noise == 0 ? 99 : 10 * std::log10(signal / noise);
}

}  // namespace qvr::test
