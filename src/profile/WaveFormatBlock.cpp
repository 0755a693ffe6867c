/*
 * Implements the 128-byte format block's storage and builds the blocks that recur. Header fields
 * are read and written little-endian at fixed offsets through the private Get and Put helpers.
 * Loading copies at most 128 bytes over the start of the existing block, so whatever a short
 * source does not reach stays as it was. Every recurring block starts from Clear, so all bytes
 * outside its header and extra fields are zero.
 */
#include "profile/WaveFormatBlock.h"

#include "platform/Errors.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace qvr {

TWaveFormatBlock::TWaveFormatBlock()
{
    SetDefault();
}

std::uint16_t TWaveFormatBlock::ExtraSize() const
{
    // cbSize sits at offset 16; it is clamped to 110 (128 minus the 18 header bytes), so a caller
    // using it never reads past the block.
    return std::min<std::uint16_t>(Get16(16), kMaxExtraSize);
}

void TWaveFormatBlock::SetExtraSize(std::uint16_t v)
{
    // The check comes before Put16, so a refused size leaves the block unchanged.
    if (v > kMaxExtraSize) throw EACMError(QStringLiteral("The wave format buffer is too small."));
    Put16(16, v);
}

bool TWaveFormatBlock::IsEqual(const TWaveFormatBlock& other) const
{
    // Compares all 128 bytes, including those past the extra bytes, so two blocks with the same
    // format but different trailing bytes are not equal.
    return block_ == other.block_;
}

void TWaveFormatBlock::SetDefault()
{
    SetFormatTag(kWaveFormatPcm);
    SetChannels(2);
    SetSamplesPerSec(11025);
    SetAvgBytesPerSec(22050);
    SetBlockAlign(2);
    SetBitsPerSample(8);
    // Only cbSize is reset; the bytes from 18 onward are left as they were.
    Put16(16, 0);
}

void TWaveFormatBlock::Clear()
{
    block_.fill(0);
}

void TWaveFormatBlock::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()).toStdString());
    }
    LoadFromStream(file);
}

void TWaveFormatBlock::LoadFromStream(QIODevice& stream)
{
    // At the end of the stream read returns fewer bytes, and only those are copied.
    const QByteArray bytes = stream.read(kSize);
    LoadFromBytes(bytes);
}

void TWaveFormatBlock::SaveToStream(QIODevice& stream) const
{
    stream.write(ToBytes());
}

void TWaveFormatBlock::LoadFromBytes(const QByteArray& bytes)
{
    // Longer input is cut to 128 bytes; empty input changes nothing.
    const auto n = std::min<qsizetype>(bytes.size(), kSize);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), n, block_.begin());
}

QByteArray TWaveFormatBlock::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(block_.data()), kSize);
}

namespace {

// A block of nothing but the header fields (and the rest zero).
TWaveFormatBlock Header(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avgBytes,
                        std::uint16_t blockAlign, std::uint16_t bits, std::uint16_t extraSize)
{
    TWaveFormatBlock b;
    // The constructor has already written the default fields; Clear removes them so only the
    // fields set below remain.
    b.Clear();
    b.SetFormatTag(tag);
    b.SetChannels(channels);
    b.SetSamplesPerSec(rate);
    b.SetAvgBytesPerSec(avgBytes);
    b.SetBlockAlign(blockAlign);
    b.SetBitsPerSample(bits);
    // Callers in this file pass 0 or 2, well under the 110 that would throw.
    b.SetExtraSize(extraSize);
    return b;
}

// IMA ADPCM's one extra field: the samples in each block.
TWaveFormatBlock ImaAdpcm(std::uint32_t rate, std::uint32_t avgBytes, std::uint16_t blockAlign,
                          std::uint16_t samplesPerBlock)
{
    // Mono, 4 bits, and 2 extra bytes, which hold samples-per-block little-endian at offsets 18
    // and 19.
    TWaveFormatBlock b = Header(kWaveFormatImaAdpcm, 1, rate, avgBytes, blockAlign, 4, 2);
    b.WaveFormatEx()[18] = static_cast<std::uint8_t>(samplesPerBlock);
    b.WaveFormatEx()[19] = static_cast<std::uint8_t>(samplesPerBlock >> 8);
    return b;
}

}  // namespace

TWaveFormatBlock DefaultBlock()
{
    TWaveFormatBlock b;
    b.Clear();
    b.SetDefault();
    return b;
}

TWaveFormatBlock PlaybackPcmBlock()
{
    return PcmBlock(8000, 8, 1);
}

TWaveFormatBlock PcmBlock(std::uint32_t rate, int bits, int channels)
{
    // 16-bit stereo gives 2 x 2 = 4 bytes a frame, so the average is rate x 4; playback's 8-bit
    // mono gives 1, so 8000 bytes a second.
    const auto blockAlign = static_cast<std::uint16_t>(bits / 8 * channels);
    return Header(kWaveFormatPcm, static_cast<std::uint16_t>(channels), rate, rate * blockAlign, blockAlign,
                  static_cast<std::uint16_t>(bits), 0);
}

TWaveFormatBlock ImaAdpcmBlock()
{
    return ImaAdpcm(8000, 4055, 256, 505);
}

TWaveFormatBlock ModemImaAdpcmBlock(std::uint32_t rate)
{
    // Two 4-bit samples a byte, so 8000 Hz gives 4000 bytes a second.
    return ImaAdpcm(rate, rate / 2, 1, 2);
}

}  // namespace qvr
