#pragma once
// TWaveFormatBlock: one 128-byte format block, the wave-format header (18
// bytes, little-endian) followed by its coding's extra bytes. The bytes
// after the extra bytes are not part of the format but are kept, copied,
// compared and written with the block. Owners copy blocks with Assign;
// they never share one. What the codec layer says of a block (its name,
// its chooser) is added by TdeWaveFormat (audio/WaveFormat.h).

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>

class QIODevice;

namespace qvr {

class TWaveFormatBlock {
public:
    static constexpr int kSize = 128;
    static constexpr int kMaxExtraSize = 110;

    // All zero, then SetDefault.
    TWaveFormatBlock();
    virtual ~TWaveFormatBlock() = default;
    TWaveFormatBlock(const TWaveFormatBlock& other) = default;
    TWaveFormatBlock& operator=(const TWaveFormatBlock& other) = default;

    std::uint16_t FormatTag() const { return Get16(0); }
    void SetFormatTag(std::uint16_t v) { Put16(0, v); }
    std::uint16_t Channels() const { return Get16(2); }
    void SetChannels(std::uint16_t v) { Put16(2, v); }
    std::uint32_t SamplesPerSec() const { return Get32(4); }
    void SetSamplesPerSec(std::uint32_t v) { Put32(4, v); }
    std::uint32_t AvgBytesPerSec() const { return Get32(8); }
    void SetAvgBytesPerSec(std::uint32_t v) { Put32(8, v); }
    std::uint16_t BlockAlign() const { return Get16(12); }
    void SetBlockAlign(std::uint16_t v) { Put16(12, v); }
    std::uint16_t BitsPerSample() const { return Get16(14); }
    void SetBitsPerSample(std::uint16_t v) { Put16(14, v); }
    // cbSize, read as at most 110; setting more raises EACMError and leaves
    // the block unchanged.
    std::uint16_t ExtraSize() const;
    void SetExtraSize(std::uint16_t v);

    // The block, for the codec layer and the output device.
    std::uint8_t* WaveFormatEx() { return block_.data(); }
    const std::uint8_t* WaveFormatEx() const { return block_.data(); }
    std::span<const std::uint8_t, kSize> Bytes() const { return block_; }

    void Assign(const TWaveFormatBlock& source) { block_ = source.block_; }
    // All 128 bytes equal.
    virtual bool IsEqual(const TWaveFormatBlock& other) const;
    // PCM 11025 Hz stereo 8-bit; writes the seven header fields only.
    virtual void SetDefault();
    // Every byte zero.
    void Clear();

    // The format file: up to 128 bytes replace the start of the block; a
    // shorter file replaces only what it has. LoadFromFile raises
    // EFOpenError when the file cannot be opened.
    void LoadFromFile(const QString& fileName);
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    // The same as bytes, for the "Bin" keys of qvr.ini.
    void LoadFromBytes(const QByteArray& bytes);
    QByteArray ToBytes() const;

private:
    std::uint16_t Get16(int at) const { return static_cast<std::uint16_t>(block_[at] | (block_[at + 1] << 8)); }
    std::uint32_t Get32(int at) const { return Get16(at) | (static_cast<std::uint32_t>(Get16(at + 2)) << 16); }
    void Put16(int at, std::uint32_t v)
    {
        block_[at] = static_cast<std::uint8_t>(v);
        block_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void Put32(int at, std::uint32_t v)
    {
        Put16(at, v & 0xFFFF);
        Put16(at + 2, v >> 16);
    }

    std::array<std::uint8_t, kSize> block_{};
};

// The format tags the recurring blocks carry.
inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatImaAdpcm = 0x11;

// The blocks that recur (each complete, the rest of the 128 bytes zero).
TWaveFormatBlock DefaultBlock();      // PCM 11025 Hz stereo 8-bit
TWaveFormatBlock PlaybackPcmBlock();  // PCM 8000 Hz mono 8-bit, all playback and display
// Linear PCM of 8 or 16 bits at any rate, mono or stereo.
TWaveFormatBlock PcmBlock(std::uint32_t rate, int bits, int channels);
TWaveFormatBlock ImaAdpcmBlock();     // IMA ADPCM 8000 Hz mono, 256-byte blocks of 505 samples
// The headerless IMA ADPCM stream a voice modem sends at `rate`: one byte
// a block, two samples in it (IMA_ADPCM_1.cpn holds it for 8000 Hz).
TWaveFormatBlock ModemImaAdpcmBlock(std::uint32_t rate = 8000);

}  // namespace qvr
