// WAV reader: any bytes are either refused with "Invalid file format." or
// read; what is read then goes through the converter to 16-bit PCM when the
// codec layer knows its format.

#include "audio/AcmErrors.h"
#include "audio/AudioConvertor.h"
#include "audio/RiffAudioReader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    try {
        qvr::TdeRIFFAudioReader reader(buffer);
        const std::int64_t want = std::min<std::int64_t>(reader.SegmentSize(0), 1 << 20);
        std::vector<std::uint8_t> audio(static_cast<std::size_t>(want));
        const std::int64_t got = reader.ReadSegment(0, audio.data(), want);
        if (got < 0 || got > want || reader.DataOffset() + got > static_cast<std::int64_t>(size)) std::abort();
        audio.resize(static_cast<std::size_t>(got));

        qvr::TdeAudioConvertor convertor;
        convertor.SetFormatIn(reader.Format());
        qvr::TdeWaveFormat pcm = qvr::PlaybackPcmBlock();
        pcm.SetBitsPerSample(16);
        pcm.SetBlockAlign(2);
        pcm.SetAvgBytesPerSec(16000);
        convertor.SetFormatOut(pcm);
        std::size_t produced = 0;
        convertor.OnAudioConverted = [&](qvr::TdeAudioConvertor&, std::span<const std::uint8_t> out) {
            produced += out.size();
        };
        convertor.Open();
        convertor.Convert(audio);
        convertor.Close();
    } catch (const qvr::EACMError&) {
        // refused file, or a format the codec layer cannot convert
    }
    return 0;
}
