/*
 * Fixes the size fields of a WAV file in place. It opens the file read-write and walks the chunks
 * in its first 4096 bytes. When it reaches the data chunk, it sets the data size to the audio
 * really on disk, rounded down to whole blocks, and sets the RIFF size to match. Only those two
 * header fields are ever written. Any file that fails a check comes back with Valid false and is
 * left untouched.
 */
#include "audio/WavRepair.h"

#include <QFile>

namespace qvr {

namespace {

// Little-endian 32-bit value. The loop condition at + 8 <= size keeps all four bytes inside `b`.
std::uint32_t SizeAt(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8) |
           (static_cast<std::uint8_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24);
}

QByteArray SizeBytes(std::uint32_t v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

}  // namespace

TWavRepair RepairWavSizes(const QString& path)
{
    TWavRepair r;
    QFile f(path);
    // A file that cannot be opened for writing is reported as not valid.
    if (!f.open(QIODevice::ReadWrite)) return r;
    const qint64 fileSize = f.size();
    const QByteArray head = f.read(4096);
    // The chunks up to and including the data chunk's header must lie in the first 4096 bytes.
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return r;
    qsizetype at = 12;
    bool haveFormat = false;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const std::uint32_t size = SizeAt(head, at + 4);
        if (id == "fmt ") {
            // The fmt body must be at least 16 bytes and lie wholly inside the bytes read.
            if (size < 16 || at + 8 + qsizetype(size) > head.size()) return r;
            r.Format.Clear();
            r.Format.LoadFromBytes(head.mid(at + 8, std::min<qsizetype>(size, TdeWaveFormat::kSize)));
            haveFormat = true;
        } else if (id == "data") {
            // A data chunk seen before any fmt chunk makes the file not valid.
            if (!haveFormat) return r;
            const qint64 dataStart = at + 8;
            // A BlockAlign of 0 is treated as 1, so the division below cannot be by zero.
            const int align = std::max<int>(1, r.Format.BlockAlign());
            // This limit keeps the RIFF size, dataStart - 8 + whole, within 32 bits. For example,
            // with dataStart 44, a file of 1,000,046 bytes and align 4: onDisk is 1,000,002, whole
            // is 1,000,000 and the RIFF size is 1,000,036.
            const qint64 onDisk = std::min<qint64>(fileSize - dataStart, 0xFFFFFFFFLL - dataStart);
            const qint64 whole = onDisk / align * align;
            r.Valid = true;
            r.AudioBytes = whole;
            // A size larger than the file is rewritten too. Changed is true only when the flush
            // succeeds.
            if (size != whole) {
                f.seek(at + 4);
                f.write(SizeBytes(static_cast<std::uint32_t>(whole)));
                f.seek(4);
                f.write(SizeBytes(static_cast<std::uint32_t>(dataStart - 8 + whole)));
                r.Changed = f.flush();
            }
            return r;
        }
        qsizetype next = at + 8 + qsizetype(size);
        // An odd-sized chunk followed by a zero byte has that byte skipped, as the reader does.
        if ((size & 1) && next < head.size() && head[next] == '\0') ++next;  // a pad byte
        at = next;
    }
    return r;
}

}  // namespace qvr
