#include "audio/RiffAudioWriter.h"

#include "audio/acm/AcmTypes.h"

#include <QFileDevice>
#include <QtEndian>

#include <algorithm>

namespace qvr {

TdeRIFFAudioWriter* WavWriter = nullptr;

namespace {

void Put32(QIODevice& stream, std::uint32_t v)
{
    const std::uint32_t le = qToLittleEndian(v);
    stream.write(reinterpret_cast<const char*>(&le), 4);
}

}  // namespace

TdeRIFFAudioWriter::~TdeRIFFAudioWriter()
{
    try {
        UpdateHeader();
    } catch (...) {
        // a destructor reports nothing; the stream's owner sees its errors
    }
}

std::uint32_t TdeRIFFAudioWriter::FmtSize(const TdeWaveFormat& format)
{
    return format.FormatTag() == acm::TagPcm ? 16 : 18u + format.ExtraSize();
}

void TdeRIFFAudioWriter::WriteHeader()
{
    QIODevice& s = Stream();
    const std::uint32_t fmtSize = FmtSize(Format());
    s.write("RIFF", 4);
    Put32(s, 0);
    s.write("WAVE", 4);
    s.write("fmt ", 4);
    Put32(s, fmtSize);
    s.write(reinterpret_cast<const char*>(Format().WaveFormatEx()), fmtSize);
    dataHeaderPosition_ = s.pos();
    s.write("data", 4);
    Put32(s, 0);
}

std::int64_t TdeRIFFAudioWriter::MaxAudioBytes() const
{
    // The RIFF size counts everything after its own 8 bytes in 32 bits.
    return 0xFFFFFFFFLL - (28 + FmtSize(Format()));
}

void TdeRIFFAudioWriter::UpdateHeader()
{
    if (!HeaderWritten()) return;
    QIODevice& s = Stream();
    const std::int64_t end = s.pos();
    // A seek that fails (a file whose buffered audio cannot reach a full
    // disk) leaves the position where it was: the sizes would land in the
    // audio. They are written only where they belong.
    if (s.seek(StartOffset() + 4)) {
        Put32(s, static_cast<std::uint32_t>(end - (StartOffset() + 8)));
        if (s.seek(dataHeaderPosition_ + 4)) Put32(s, static_cast<std::uint32_t>(end - (dataHeaderPosition_ + 8)));
    }
    s.seek(end);
    if (auto* file = qobject_cast<QFileDevice*>(&s)) file->flush();
}

}  // namespace qvr
