// WAV files: the exact layout written, header updates during writing, and
// what the reader accepts.

#include "AudioTestSupport.h"

#include "audio/AcmErrors.h"
#include "audio/RiffAudioReader.h"
#include "audio/RiffAudioWriter.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qvr;

namespace {

// Reads the little-endian 32-bit field at byte offset at. The caller must keep at + 4 within b,
// which holds for the header offsets 4, 16, 40 and 44 used below.
std::uint32_t U32(const QByteArray& b, int at)
{
    return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}

// Gives the four bytes of v in little-endian order, the byte order of every RIFF size field, so
// 1000 becomes e8 03 00 00.
QByteArray Le32(std::uint32_t v)
{
    const std::uint32_t le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 4);
}

// Builds a chunk as its four-byte id, a little-endian size and the body, with no pad byte after an
// odd body. The default 0xFFFFFFFF means "use body.size()". Any other value is written as given,
// so Chunk("data", "abc", 1000) claims 1000 bytes but carries 3.
QByteArray Chunk(const char* id, const QByteArray& body, std::uint32_t declared = 0xFFFFFFFF)
{
    return QByteArray(id, 4) + Le32(declared == 0xFFFFFFFF ? static_cast<std::uint32_t>(body.size()) : declared) + body;
}

// The RIFF size counts the four-byte form type plus every chunk: 4 + chunks.size(). mark and wave
// let a case put wrong-case tags in the header.
QByteArray Riff(const QByteArray& chunks, const char* mark = "RIFF", const char* wave = "WAVE")
{
    return QByteArray(mark, 4) + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + QByteArray(wave, 4) + chunks;
}

// Keeps the first size bytes of the 128-byte block: 16 for a plain PCM fmt chunk without cbSize,
// 20 for IMA ADPCM with cbSize and its two extra bytes.
QByteArray Fmt(const TdeWaveFormat& f, int size)
{
    return f.ToBytes().left(size);
}

// Reads `file` and returns its format and audio, or the error text.
struct TRead {
    QString Error;
    TdeWaveFormat Format;
    QByteArray Audio;
    // The segment size the reader reports from the data chunk header. It can exceed Audio.size()
    // when the file ends early.
    std::uint32_t Size = 0;
};

// The audio buffer is sized to the declared segment size and then cut to what ReadSegment
// returned, so a data chunk claiming more than the file holds yields only the bytes present. Only
// EACMAudioReadError is caught, so Error is empty exactly when reading succeeded.
TRead Read(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    TRead r;
    try {
        TdeRIFFAudioReader reader(buffer);
        r.Format = reader.SegmentFormat(0);
        r.Size = reader.SegmentSize(0);
        QByteArray audio(static_cast<qsizetype>(r.Size), '\0');
        audio.resize(static_cast<qsizetype>(reader.ReadSegment(0, audio.data(), audio.size())));
        r.Audio = audio;
        EXPECT_EQ(reader.SegmentCount(), 1);
    } catch (const EACMAudioReadError& e) {
        r.Error = e.Message();
    }
    return r;
}

}  // namespace

// Neither the empty Write, the explicit UpdateHeader nor the destructor may put anything on the
// stream, not even a header.
TEST(RiffWriter, AWriterWithoutAudioLeavesTheStreamUntouched)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        TdeRIFFAudioWriter writer(buffer);
        writer.SetFormat(PlaybackPcmBlock());
        writer.Write(nullptr, 0);
        writer.UpdateHeader();
    }
    EXPECT_EQ(buffer.size(), 0);
}

// 1044 = 12 bytes of RIFF header + 8 + 16 for the fmt chunk + 8 for the data header + 1000 bytes
// of audio. The RIFF size excludes the first 8 bytes: 1044 − 8 = 1036.
TEST(RiffWriter, ThousandBytesOfEightBitPcmMakeA1044ByteFile)
{
    std::vector<std::uint8_t> audio(1000);
    for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<std::uint8_t>(i);
    const QByteArray file = test::WavBytes(PlaybackPcmBlock(), audio);
    ASSERT_EQ(file.size(), 1044);
    EXPECT_EQ(file.left(4), "RIFF");
    EXPECT_EQ(U32(file, 4), 1036u);
    EXPECT_EQ(file.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(file, 16), 16u);
    EXPECT_EQ(file.mid(20, 16), PlaybackPcmBlock().ToBytes().left(16));
    EXPECT_EQ(file.mid(36, 4), "data");
    EXPECT_EQ(U32(file, 40), 1000u);
    EXPECT_EQ(test::Bytes(file.mid(44)), audio);
}

// The 20-byte fmt chunk moves the data header from 36 to 40, so the file is 48 + 512 bytes. cbSize
// and samples per block follow the 16 PCM fields at offsets 36 and 38.
TEST(RiffWriter, ImaAdpcmHasATwentyByteFmtChunkAndNoFactChunk)
{
    const QByteArray file = test::WavBytes(ImaAdpcmBlock(), std::vector<std::uint8_t>(512, 0x77));
    ASSERT_EQ(file.size(), 48 + 512);
    EXPECT_EQ(U32(file, 16), 20u);
    EXPECT_EQ(file.mid(20, 20), ImaAdpcmBlock().ToBytes().left(20));
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(file.constData() + 36), 2);    // cbSize
    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(file.constData() + 38), 505);  // samples per block
    EXPECT_EQ(file.mid(40, 4), "data");
    EXPECT_EQ(U32(file, 44), 512u);
    EXPECT_EQ(U32(file, 4), static_cast<std::uint32_t>(file.size() - 8));
}

// An extra size of 1 makes a 19-byte fmt chunk. With no pad byte, data starts at 12 + 8 + 19 = 39,
// and the file totals 54 bytes. The reader must accept this layout and keep the extra byte at
// offset 18.
TEST(RiffWriter, OddSizesAreWrittenWithoutPadAndReadBack)
{
    TdeWaveFormat odd = test::G711(7, 8000, 1);
    odd.SetExtraSize(1);
    odd.WaveFormatEx()[18] = 0x5A;
    const QByteArray file = test::WavBytes(odd, std::vector<std::uint8_t>(7, 0x42));
    EXPECT_EQ(U32(file, 16), 19u);
    EXPECT_EQ(file.mid(39, 4), "data");  // straight after the odd fmt chunk
    EXPECT_EQ(file.size(), 12 + 8 + 19 + 8 + 7);
    const TRead r = Read(file);
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Format.WaveFormatEx()[18], 0x5A);
    EXPECT_EQ(r.Audio, QByteArray(7, 0x42));
}

// Until UpdateHeader runs, the RIFF size stays 0. Afterwards the stream must be back at its end,
// 44 + 300 = 344, so that the next Write appends rather than overwriting. The second update covers
// all 305 bytes.
TEST(RiffWriter, UpdateHeaderMakesTheFileCompleteAsItStandsAndWritingGoesOn)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TdeRIFFAudioWriter writer(buffer);
    writer.SetFormat(PlaybackPcmBlock());
    writer.Write(std::vector<std::uint8_t>(300, 1));
    EXPECT_EQ(U32(buffer.data(), 4), 0u);  // a header never updated
    writer.UpdateHeader();
    EXPECT_EQ(buffer.pos(), 344);
    TRead r = Read(buffer.data());
    ASSERT_TRUE(r.Error.isEmpty());
    EXPECT_EQ(r.Audio, QByteArray(300, 1));
    writer.Write(std::vector<std::uint8_t>(5, 2));
    writer.UpdateHeader();
    r = Read(buffer.data());
    EXPECT_EQ(r.Audio, QByteArray(300, 1) + QByteArray(5, 2));
    EXPECT_EQ(writer.BytesWritten(), 305);
}

// The writer starts at position 10, so its header begins at offset 10. Its RIFF size 36 + 7 lands
// at 14 and its data size 7 at 50; the 10 bytes before it are kept.
TEST(RiffWriter, SizesCountFromWhereTheWriterStarted)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("0123456789");
    {
        TdeRIFFAudioWriter writer(buffer);
        writer.SetFormat(PlaybackPcmBlock());
        writer.Write(std::vector<std::uint8_t>(7, 1));
    }
    const QByteArray all = buffer.data();
    ASSERT_EQ(all.size(), 10 + 44 + 7);
    EXPECT_EQ(all.left(10), "0123456789");
    EXPECT_EQ(U32(all, 10 + 4), 36u + 7);
    EXPECT_EQ(U32(all, 10 + 40), 7u);
}

// A read-only QBuffer refuses every write, so the first Write throws. No audio counts as written.
TEST(RiffWriter, AStreamThatTakesLessRaisesAWriteError)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);  // writes fail
    TdeRIFFAudioWriter writer(buffer);
    writer.SetFormat(PlaybackPcmBlock());
    EXPECT_THROW(writer.Write(std::vector<std::uint8_t>(10, 1)), EACMAudioWriteError);
    EXPECT_EQ(writer.BytesWritten(), 0);
}

// A stream on a disk that fills up: it takes bytes up to `room`, the write
// that meets the end takes what fits, the next is refused with the reason;
// with `seeksFail` no seek succeeds (a buffered file that cannot flush).
class TFullStream : public QBuffer {
public:
    // Total bytes the stream accepts, counted from position 0 rather than from the bytes written.
    qint64 room = 1 << 30;
    // When set, every seek reports failure and leaves the position where it was.
    bool seeksFail = false;
    bool seek(qint64 pos) override { return !seeksFail && QBuffer::seek(pos); }

protected:
    // fits = min(size, room − pos()). With room 1044 and pos 644, a 600-byte write stores 400. The
    // next write at pos 1044 fits 0 and fails with the reason set.
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 fits = std::min(size, room - pos());
        if (fits <= 0) {
            setErrorString("No space left on device");
            return -1;
        }
        return QBuffer::writeData(data, fits);
    }
};

// Room is the 44-byte header plus 1000. The first 600 bytes fit; of the second 600 only 400 do.
// The test requires the thrown error to carry the stream's reason and BytesWritten to count the
// 400 that landed. The updated header must then cover exactly 1000 bytes.
TEST(RiffWriter, AFullDiskKeepsWhatFitAndSaysWhy)
{
    TFullStream stream;
    stream.room = 44 + 1000;
    stream.open(QIODevice::ReadWrite);
    TdeRIFFAudioWriter writer(stream);
    writer.SetFormat(PlaybackPcmBlock());
    writer.Write(std::vector<std::uint8_t>(600, 1));
    try {
        writer.Write(std::vector<std::uint8_t>(600, 2));
        ADD_FAILURE() << "a full disk took everything";
    } catch (const EACMAudioWriteError& e) {
        EXPECT_TRUE(e.Message().contains("No space left on device")) << e.Message().toStdString();
    }
    EXPECT_EQ(writer.BytesWritten(), 1000) << "what reached the disk";
    writer.UpdateHeader();
    const TRead r = Read(stream.data());
    ASSERT_TRUE(r.Error.isEmpty());
    EXPECT_EQ(r.Audio, QByteArray(600, 1) + QByteArray(400, 2));
}

// If the seek to the header fails, the size fields would be written at the current end, inside the
// audio. Both the explicit UpdateHeader and the one on destruction must therefore leave the stream
// byte for byte as it was.
TEST(RiffWriter, UpdateHeaderWithAFailedSeekWritesNothing)
{
    TFullStream stream;
    stream.open(QIODevice::ReadWrite);
    auto writer = std::make_unique<TdeRIFFAudioWriter>(stream);
    writer->SetFormat(PlaybackPcmBlock());
    writer->Write(std::vector<std::uint8_t>(300, 1));
    const QByteArray before = stream.data();
    stream.seeksFail = true;
    writer->UpdateHeader();
    writer.reset();  // destruction updates the header too
    EXPECT_EQ(stream.data(), before) << "the sizes would have gone into the audio";
}

// The RIFF and WAVE tags must match case exactly, while chunk ids match in any case. Chunks may
// come in any order, and unknown chunks are skipped. An odd chunk is followed by one pad byte. A
// fmt chunk larger than the 128-byte block is refused. Every refusal gives the same message.
TEST(RiffReader, AcceptsAndRefusesAsItsRulesSay)
{
    const TdeWaveFormat pcm = PlaybackPcmBlock();
    const QByteArray fmt = Chunk("fmt ", Fmt(pcm, 16));
    const QByteArray data = Chunk("data", "abcd");
    struct Case {
        const char* Name;
        QByteArray File;
        bool Accepted;
    };
    // Overwrites the RIFF size field at offset 4 with 0 in an otherwise valid file.
    QByteArray zeroSize = Riff(fmt + data);
    zeroSize.replace(4, 4, Le32(0));
    const std::vector<Case> cases = {
        {"plain", Riff(fmt + data), true},
        {"lower-case riff", Riff(fmt + data, "riff"), false},
        {"lower-case wave", Riff(fmt + data, "RIFF", "wave"), false},
        {"upper-case chunk names", Riff(Chunk("FMT ", Fmt(pcm, 16)) + Chunk("DATA", "abcd")), true},
        {"LIST between", Riff(fmt + Chunk("LIST", "INFOxxxx") + data), true},
        {"data first", Riff(data + fmt), true},
        {"RIFF size 0", zeroSize, false},
        {"fmt above 128", Riff(Chunk("fmt ", QByteArray(130, 1)) + data), false},
        {"no data", Riff(fmt), false},
        {"no fmt", Riff(data), false},
        {"cut in a chunk header", Riff(fmt).append("dat"), false},
        {"empty", QByteArray(), false},
        {"padded odd chunk before data", Riff(fmt + Chunk("LIST", "abc") + QByteArray(1, '\0') + data), true},
    };
    // Every accepted file must give the four data bytes and the PCM format it was built from.
    for (const Case& c : cases) {
        const TRead r = Read(c.File);
        EXPECT_EQ(r.Error.isEmpty(), c.Accepted) << c.Name;
        if (c.Accepted) {
            EXPECT_EQ(r.Audio, "abcd") << c.Name;
            EXPECT_TRUE(r.Format.IsEqual(pcm)) << c.Name;
        } else {
            EXPECT_EQ(r.Error, "Invalid file format.") << c.Name;
        }
    }
}

// A 16-byte fmt chunk has no cbSize field, so the extra size must read as 0 rather than as
// whatever the block held.
TEST(RiffReader, ASixteenByteFmtChunkGivesExtraSizeZero)
{
    TdeWaveFormat pcm = PcmBlock(22050, 16, 2);
    const TRead r = Read(Riff(Chunk("fmt ", Fmt(pcm, 16)) + Chunk("data", "ab")));
    ASSERT_TRUE(r.Error.isEmpty());
    EXPECT_EQ(r.Format.ExtraSize(), 0);
    EXPECT_TRUE(r.Format.IsEqual(pcm));

    // A new reader has no extra size to forget: after a 20-byte IMA ADPCM
    // fmt chunk (extra size 2) a 16-byte one must still read as extra size 0.
    const TdeWaveFormat ima = ImaAdpcmBlock();
    ASSERT_EQ(ima.ExtraSize(), 2);
    // Of two fmt chunks, the later 16-byte one is the one reported. Its extra size must be 0, not
    // the 2 left by the IMA ADPCM chunk before it.
    const TRead twice = Read(Riff(Chunk("fmt ", Fmt(ima, 20)) + Chunk("fmt ", Fmt(pcm, 16)) + Chunk("data", "ab")));
    ASSERT_TRUE(twice.Error.isEmpty());
    EXPECT_EQ(twice.Format.ExtraSize(), 0);
    EXPECT_EQ(twice.Format.ToBytes().left(16), pcm.ToBytes().left(16));
}

// The data chunk declares 1000 bytes but holds 3. SegmentSize reports the declared 1000, while
// reading yields only the 3 present.
TEST(RiffReader, ADataSizeBeyondTheFileReadsWhatThereIs)
{
    const TRead r = Read(Riff(Chunk("fmt ", Fmt(PlaybackPcmBlock(), 16)) + Chunk("data", "abc", 1000)));
    ASSERT_TRUE(r.Error.isEmpty());
    EXPECT_EQ(r.Size, 1000u);
    EXPECT_EQ(r.Audio, "abc");
}
