/*
 * Parses a WAV header from the stream's current position by walking chunks until both fmt and data
 * are found. The fmt body is loaded into the base class's format through MutableFormat. For the
 * data chunk, only the offset of its body and its declared size are kept. Every segment read then
 * seeks back to that offset, so reads never go on from where an earlier read stopped.
 */
#include "audio/RiffAudioReader.h"

#include "audio/AcmErrors.h"

#include <QtEndian>

namespace qvr {

namespace {

// Every rejection, whatever its cause, raises the same exception with the same text.
[[noreturn]] void Invalid()
{
    throw EACMAudioReadError(QStringLiteral("Invalid file format."));
}

// Exactly `n` bytes, or the file is not acceptable.
QByteArray ReadExactly(QIODevice& s, qint64 n)
{
    // A short read, such as a file ending inside a header, counts as an invalid file and not as
    // end of data.
    QByteArray bytes = s.read(n);
    if (bytes.size() != n) Invalid();
    return bytes;
}

// The caller must make sure `bytes` holds at least at + 4 bytes.
std::uint32_t Le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

}  // namespace

TdeRIFFAudioReader::TdeRIFFAudioReader(QIODevice& stream) : TdeAbstractAudioReader(stream)
{
    QIODevice& s = Stream();
    const QByteArray riff = ReadExactly(s, 8);
    if (!riff.startsWith("RIFF") || Le32(riff, 4) == 0) Invalid();
    if (ReadExactly(s, 4) != "WAVE") Invalid();

    bool haveFormat = false;
    bool haveData = false;
    const qint64 size = s.size();
    qint64 position = s.pos();
    // The walk ends at the end of the stream or once both chunks have been seen, so chunks after
    // the data chunk are not read.
    while (position < size && !(haveFormat && haveData)) {
        const QByteArray header = ReadExactly(s, 8);
        const QByteArray id = header.left(4).toUpper();
        const std::uint32_t chunkSize = Le32(header, 4);
        // Offset of the chunk's body. For example, the first chunk at 12 has its body at 20.
        const qint64 body = position + 8;
        if (id == "FMT ") {
            if (chunkSize > TdeWaveFormat::kSize) Invalid();
            // The format is reset before loading, so the load starts from the default block.
            MutableFormat().SetDefault();
            MutableFormat().LoadFromBytes(s.read(chunkSize));
            haveFormat = true;
        } else if (id == "DATA") {
            // The audio itself is not read here. For a truncated recording the declared size may
            // run past the end of the file.
            dataOffset_ = body;
            dataSize_ = chunkSize;
            haveData = true;
        }
        // For example, a fmt chunk at 12 with size 16 puts the next chunk at 12 + 8 + 16 = 36.
        position = body + chunkSize;
        if (position >= size) break;
        // RIFF pads odd chunks to even length with a zero byte; a chunk name
        // never starts with one, so the pad is told apart from an unpadded
        // next chunk.
        if (chunkSize % 2 != 0) {
            // The nonzero start value means a failed getChar is not taken for a pad byte.
            char pad = 1;
            if (s.seek(position) && s.getChar(&pad) && pad == 0) ++position;
        }
        // A failed seek ends the walk. The check below then decides whether enough was found.
        if (!s.seek(position)) break;
    }
    if (!haveFormat || !haveData) Invalid();
}

void TdeRIFFAudioReader::SeekSegment(int)
{
    // The index is ignored: there is only one segment.
    Stream().seek(dataOffset_);
}

std::int64_t TdeRIFFAudioReader::ReadSegment(int index, void* buffer, std::int64_t size)
{
    SeekSegment(index);
    // A buffer larger than the data gets only the data chunk's bytes.
    const std::int64_t wanted = std::min<std::int64_t>(size, dataSize_);
    if (wanted <= 0) return 0;
    const qint64 got = Stream().read(static_cast<char*>(buffer), wanted);
    // A read error (-1) is reported as 0 bytes.
    return got < 0 ? 0 : got;
}

}  // namespace qvr
