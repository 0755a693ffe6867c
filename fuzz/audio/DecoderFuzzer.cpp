// Arbitrary bytes through each coding of the codec layer: the first byte
// picks the conversion (or takes the next 20 bytes as the input format
// block), the next bytes the sizes of the pieces, the rest is the audio.
// Output must stay within the converter's destination buffer and every
// failure must be one of the EACMError family.

#include "audio/AcmErrors.h"
#include "audio/AudioConvertor.h"
#include "audio/acm/AcmTypes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

using namespace qvr;

namespace {

TdeWaveFormat Tagged(std::uint16_t tag, TdeWaveFormat f)
{
    f.SetFormatTag(tag);
    return f;
}

TdeWaveFormat Ima(int blockAlign, int channels)
{
    TdeWaveFormat f = ImaAdpcmBlock();
    f.SetChannels(static_cast<std::uint16_t>(channels));
    f.SetBlockAlign(static_cast<std::uint16_t>(blockAlign));
    const int spb = (blockAlign / channels - 4) * 2 + 1;
    f.WaveFormatEx()[18] = static_cast<std::uint8_t>(spb);
    f.WaveFormatEx()[19] = static_cast<std::uint8_t>(spb >> 8);
    return f;
}

struct TCase {
    TdeWaveFormat In, Out;
};

std::vector<TCase> Cases()
{
    return {
        {ImaAdpcmBlock(), PlaybackPcmBlock()},
        {ImaAdpcmBlock(), PcmBlock(8000, 16, 1)},
        {Ima(512, 2), PcmBlock(8000, 16, 2)},
        {Ima(36, 1), PcmBlock(11025, 8, 2)},
        {ModemImaAdpcmBlock(), PlaybackPcmBlock()},
        {ModemImaAdpcmBlock(), ImaAdpcmBlock()},
        {Tagged(acm::TagMuLaw, PcmBlock(8000, 8, 1)), PcmBlock(8000, 16, 1)},
        {Tagged(acm::TagALaw, PcmBlock(8000, 8, 2)), PlaybackPcmBlock()},
        {PcmBlock(11025, 8, 2), PlaybackPcmBlock()},
        {PcmBlock(8000, 16, 1), ImaAdpcmBlock()},
        {PcmBlock(22050, 16, 2), Ima(1024, 2)},
        {PlaybackPcmBlock(), Tagged(acm::TagMuLaw, PcmBlock(8000, 8, 1))},
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    static const std::vector<TCase> cases = Cases();
    TCase c = cases[data[0] % cases.size()];
    std::size_t at = 1;
    if (data[0] >= 0xF0 && size > 23) {
        // a format block of the input's own making
        c.In.Clear();
        c.In.LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data + 1), 20));
        at = 21;
    }
    const int first = data[at] * 8 + 1;
    const int later = data[at + 1] * 8 + 1;
    at += 2;
    const std::span<const std::uint8_t> audio(data + at, size - at);
    try {
        TdeAudioConvertor convertor;
        convertor.SetFormatIn(c.In);
        convertor.SetFormatOut(c.Out);
        convertor.OnAudioConverted = [&](TdeAudioConvertor& sender, std::span<const std::uint8_t> out) {
            const TMiniConvertor& last = sender.Stage(sender.StageCount() - 1);
            if (out.size() > static_cast<std::size_t>(last.DestinationCapacity())) std::abort();
            volatile std::uint8_t touch = out.empty() ? 0 : out.back();
            (void)touch;
        };
        convertor.Open();
        std::size_t done = 0;
        for (int piece = first; done < audio.size(); piece = later) {
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(piece), audio.size() - done);
            try {
                convertor.Convert(audio.subspan(done, n));
            } catch (const EACMConversionError&) {
                // a piece too large for the buffer fixed by the first one
            }
            done += n;
        }
        convertor.Close();
    } catch (const EACMError&) {
        // a format block the codec layer refuses
    }
    return 0;
}
