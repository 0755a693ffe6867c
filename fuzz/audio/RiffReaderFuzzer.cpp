// WAV reader: any bytes are either refused with "Invalid file format." or
// read, and what is read is the file's own bytes from the data chunk on, as
// many as the header says or the file holds. That audio then goes through
// the converter into 16-bit PCM of the file's rate and channels when the
// codec layer knows its format (rate changes have their own target: a
// resampler built for each input would cost milliseconds). One buffer and
// one converter serve every input.

#include "audio/AcmErrors.h"
#include "audio/AudioConvertor.h"
#include "audio/RiffAudioReader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QBuffer buffer;
    static qvr::TdeAudioConvertor convertor;
    static const bool wired = [] {
        convertor.OnAudioConverted = [](qvr::TdeAudioConvertor& sender, std::span<const std::uint8_t> out) {
            const qvr::TMiniConvertor& last = sender.Stage(sender.StageCount() - 1);
            if (out.size() > static_cast<std::size_t>(last.DestinationCapacity()) || out.size() % 2 != 0) std::abort();
        };
        return true;
    }();
    (void)wired;

    buffer.close();
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    try {
        qvr::TdeRIFFAudioReader reader(buffer);
        const std::int64_t offset = reader.DataOffset();
        if (offset < 12 || offset > static_cast<std::int64_t>(size)) std::abort();
        const std::int64_t expected =
            std::min<std::int64_t>(reader.SegmentSize(0), static_cast<std::int64_t>(size) - offset);
        // Room for more than the file holds: the reader must stop at its end.
        std::vector<std::uint8_t> audio(static_cast<std::size_t>(expected) + 16);
        const std::int64_t got = reader.ReadSegment(0, audio.data(), static_cast<std::int64_t>(audio.size()));
        if (got != expected || std::memcmp(audio.data(), data + offset, static_cast<std::size_t>(got)) != 0)
            std::abort();
        audio.resize(static_cast<std::size_t>(got));

        const qvr::TdeWaveFormat& format = reader.Format();
        convertor.SetFormatIn(format);
        convertor.SetFormatOut(qvr::PcmBlock(format.SamplesPerSec(), 16, format.Channels()));
        convertor.Open();
        convertor.Convert(audio);
        convertor.Flush();
        convertor.Close();
    } catch (const qvr::EACMError&) {
        // refused file, or a format the codec layer cannot convert
        if (convertor.Active()) convertor.Close();
    }
    return 0;
}
