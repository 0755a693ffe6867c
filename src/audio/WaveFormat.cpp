#include "audio/WaveFormat.h"

#include "audio/AcmErrors.h"
#include "audio/acm/Acm.h"
#include "audio/acm/AcmDriver.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace qvr {

TdeWaveFormat::TdeWaveFormat()
{
    SetDefault();
}

std::uint16_t TdeWaveFormat::ExtraSize() const
{
    return std::min<std::uint16_t>(Get16(16), kMaxExtraSize);
}

void TdeWaveFormat::SetExtraSize(std::uint16_t v)
{
    if (v > kMaxExtraSize) throw EACMError(QStringLiteral("The wave format buffer is too small."));
    Put16(16, v);
}

bool TdeWaveFormat::IsEqual(const TdeWaveFormat& other) const
{
    return block_ == other.block_;
}

void TdeWaveFormat::SetDefault()
{
    SetFormatTag(acm::TagPcm);
    SetChannels(2);
    SetSamplesPerSec(11025);
    SetAvgBytesPerSec(22050);
    SetBlockAlign(2);
    SetBitsPerSample(8);
    Put16(16, 0);
}

void TdeWaveFormat::Clear()
{
    block_.fill(0);
}

QString TdeWaveFormat::Description() const
{
    QString prefix;
    TAcmFormatTagDetails tag;
    tag.FormatTag = FormatTag();
    if (acmFormatTagDetailsA(nullptr, tag, acm::kFormatTagDetailsTag) == acm::Ok) {
        prefix = QString::fromStdString(tag.Name).left(48) + QStringLiteral(": ");
    }
    std::array<std::uint8_t, kSize> copy = block_;
    TAcmFormatDetails details;
    details.Format = copy.data();
    details.FormatSize = kSize;
    if (acmFormatDetailsA(nullptr, details, acm::kFormatDetailsFormat) != acm::Ok) return QString();
    return prefix + QString::fromStdString(details.Text).left(128);
}

void TdeWaveFormat::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    }
    LoadFromStream(file);
}

void TdeWaveFormat::LoadFromStream(QIODevice& stream)
{
    const QByteArray bytes = stream.read(kSize);
    LoadFromBytes(bytes);
}

void TdeWaveFormat::SaveToStream(QIODevice& stream) const
{
    stream.write(ToBytes());
}

void TdeWaveFormat::LoadFromBytes(const QByteArray& bytes)
{
    const auto n = std::min<qsizetype>(bytes.size(), kSize);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), n, block_.begin());
}

QByteArray TdeWaveFormat::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(block_.data()), kSize);
}

bool TdeWaveFormat::ChooseFormat(const QString& title)
{
    std::array<std::uint8_t, kSize> working = block_;
    TAcmFormatChoose choose;
    choose.Title = title.toStdString();
    choose.Format = working.data();
    choose.FormatSize = kSize;
    const TMMResult result = acmFormatChooseA(choose);
    if (result == acm::Ok) {
        block_ = working;
        return true;
    }
    if (result == acm::ErrCancelled) return false;
    AcmCheck<EACMConversionError>(result, QStringLiteral("Error selecting format."));
    return false;
}

namespace {

TdeWaveFormat FromFields(const acm::TFormatFields& f)
{
    TdeWaveFormat w;
    std::array<std::uint8_t, TdeWaveFormat::kSize> bytes{};
    f.Write(bytes);
    w.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(bytes.data()), TdeWaveFormat::kSize));
    return w;
}

}  // namespace

TdeWaveFormat DefaultBlock()
{
    TdeWaveFormat w;
    w.Clear();
    w.SetDefault();
    return w;
}

TdeWaveFormat PlaybackPcmBlock()
{
    return PcmBlock(8000, 8, 1);
}

TdeWaveFormat PcmBlock(std::uint32_t rate, int bits, int channels)
{
    return FromFields(acm::PcmFormat(rate, bits, channels));
}

TdeWaveFormat ImaAdpcmBlock()
{
    acm::TFormatFields f;
    f.Tag = acm::TagImaAdpcm;
    f.Channels = 1;
    f.SamplesPerSec = 8000;
    f.AvgBytesPerSec = 4055;
    f.BlockAlign = 256;
    f.BitsPerSample = 4;
    f.ExtraSize = 2;
    f.SamplesPerBlock = 505;
    return FromFields(f);
}

TdeWaveFormat ModemImaAdpcmBlock(std::uint32_t rate)
{
    acm::TFormatFields f;
    f.Tag = acm::TagImaAdpcm;
    f.Channels = 1;
    f.SamplesPerSec = rate;
    f.AvgBytesPerSec = rate / 2;
    f.BlockAlign = 1;
    f.BitsPerSample = 4;
    f.ExtraSize = 2;
    f.SamplesPerBlock = 2;
    return FromFields(f);
}

}  // namespace qvr
