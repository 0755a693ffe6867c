// Arbitrary bytes through each conversion stream of the codec layer: the
// first byte picks the stream, the next two the sizes of the pieces the
// audio arrives in, the rest is the audio. Every stream is opened once and
// reset before each run. Source and destination are heap buffers of
// exactly the sizes handed over, so a stream that reaches beyond them is
// caught. A stream takes whole blocks of its source only, and given the
// room its destination size asks for, all it can convert: the converter's
// buffers rely on both.
//
// A coding's input runs twice, in its pieces and then whole: a reset stream
// has forgotten the first run, and no coding depends on where its input was
// cut, so both give the same bytes. A change of rate runs once: its reset
// builds the filter anew, which takes a tenth of a millisecond or more, so
// it also has only one first byte in 64.

#include "audio/WaveFormat.h"
#include "audio/acm/Acm.h"
#include "audio/acm/AcmTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

using namespace qvr;

namespace {

TdeWaveFormat G711(std::uint16_t tag, std::uint32_t rate, int channels)
{
    TdeWaveFormat f = PcmBlock(rate, 8, channels);
    f.SetFormatTag(tag);
    return f;
}

// WAV blocks of any size.
TdeWaveFormat Ima(std::uint32_t rate, int blockAlign, int channels)
{
    TdeWaveFormat f = ImaAdpcmBlock();
    f.SetSamplesPerSec(rate);
    f.SetChannels(static_cast<std::uint16_t>(channels));
    f.SetBlockAlign(static_cast<std::uint16_t>(blockAlign));
    const int spb = (blockAlign / channels - 4) * 2 + 1;
    f.WaveFormatEx()[18] = static_cast<std::uint8_t>(spb);
    f.WaveFormatEx()[19] = static_cast<std::uint8_t>(spb >> 8);
    f.SetAvgBytesPerSec(static_cast<std::uint32_t>(std::uint64_t{rate} * blockAlign / spb));
    return f;
}

struct TStream {
    HAcmStream Handle = nullptr;
    std::size_t SourceBlock = 1;
};

struct TCase {
    TdeWaveFormat In, Out;
};

struct TStreams {
    std::vector<TStream> Codings;
    std::vector<TStream> RateChanges;
    ~TStreams()
    {
        for (const auto* group : {&Codings, &RateChanges}) {
            for (const TStream& s : *group) acmStreamClose(s.Handle, 0);
        }
    }
};

std::vector<TStream> Open(const std::vector<TCase>& cases)
{
    std::vector<TStream> streams;
    for (const TCase& c : cases) {
        TStream s;
        if (acmStreamOpen(&s.Handle, nullptr, c.In.Bytes(), c.Out.Bytes(), acm::kStreamOpenNonRealTime) != acm::Ok) {
            std::fprintf(stderr, "no stream for %s to %s\n", qPrintable(c.In.Description()),
                         qPrintable(c.Out.Description()));
            std::abort();
        }
        s.SourceBlock = c.In.BlockAlign();
        streams.push_back(s);
    }
    return streams;
}

std::vector<TCase> Codings()
{
    return {
        // IMA ADPCM blocks decoded, the smallest blocks and large stereo ones
        {Ima(8000, 256, 1), PcmBlock(8000, 8, 1)},
        {Ima(8000, 256, 1), PcmBlock(8000, 16, 1)},
        {Ima(22050, 512, 2), PcmBlock(22050, 16, 2)},
        {Ima(8000, 8, 1), PcmBlock(8000, 16, 1)},
        {Ima(44100, 16, 2), PcmBlock(44100, 8, 2)},
        // the modem's headerless stream
        {ModemImaAdpcmBlock(), PcmBlock(8000, 8, 1)},
        {ModemImaAdpcmBlock(7200), PcmBlock(7200, 16, 1)},
        // IMA ADPCM encoded, and copied block for block
        {PcmBlock(8000, 16, 1), Ima(8000, 256, 1)},
        {PcmBlock(22050, 8, 2), Ima(22050, 1024, 2)},
        {PcmBlock(8000, 16, 2), Ima(8000, 16, 2)},
        {Ima(8000, 256, 1), Ima(8000, 256, 1)},
        // G.711 both ways
        {G711(acm::TagMuLaw, 8000, 1), PcmBlock(8000, 16, 1)},
        {G711(acm::TagALaw, 8000, 2), PcmBlock(8000, 8, 2)},
        {PcmBlock(8000, 16, 1), G711(acm::TagMuLaw, 8000, 1)},
        {PcmBlock(11025, 8, 2), G711(acm::TagALaw, 11025, 2)},
        // PCM at one rate: bits and channels
        {PcmBlock(11025, 8, 2), PcmBlock(11025, 16, 1)},
        {PcmBlock(8000, 16, 1), PcmBlock(8000, 8, 2)},
    };
}

// PCM at another rate: a recording of the default format played, the
// modem's audio recorded at about the default format's rate (8000 to 11025
// itself builds a filter of milliseconds), and the ends of the accepted
// rates.
std::vector<TCase> RateChanges()
{
    return {
        {PcmBlock(11025, 8, 2), PcmBlock(8000, 8, 1)},
        {PcmBlock(8000, 16, 1), PcmBlock(11000, 8, 2)},
        {PcmBlock(4000, 16, 1), PcmBlock(48000, 16, 2)},
        {PcmBlock(48000, 16, 2), PcmBlock(4000, 8, 2)},
    };
}

// One conversion of what is held, in buffers of exactly the sizes given;
// returns the bytes produced.
std::size_t Convert(const TStream& s, std::vector<std::uint8_t>& held, bool end, std::vector<std::uint8_t>& out)
{
    std::uint32_t room = 0;
    if (acmStreamSize(s.Handle, static_cast<std::uint32_t>(held.size()), room, acm::kStreamSizeSource) != acm::Ok)
        std::abort();
    // What a stream owes at the end needs room of its own.
    if (end) room += 256;
    const std::unique_ptr<std::uint8_t[]> src(new std::uint8_t[held.size()]);
    if (!held.empty()) std::memcpy(src.get(), held.data(), held.size());
    const std::unique_ptr<std::uint8_t[]> dst(new std::uint8_t[room]);
    TAcmStreamHeader header;
    header.Src = src.get();
    header.SrcLength = static_cast<std::uint32_t>(held.size());
    header.Dst = dst.get();
    header.DstLength = room;
    if (acmStreamPrepareHeader(s.Handle, header, 0) != acm::Ok) std::abort();
    const std::uint32_t flags = acm::kStreamConvertBlockAlign | (end ? acm::kStreamConvertEnd : 0);
    if (acmStreamConvert(s.Handle, header, flags) != acm::Ok) std::abort();
    if (header.SrcLengthUsed > header.SrcLength || header.DstLengthUsed > header.DstLength) std::abort();
    if (header.SrcLengthUsed % s.SourceBlock != 0) std::abort();
    if (acmStreamUnprepareHeader(s.Handle, header, 0) != acm::Ok) std::abort();
    out.insert(out.end(), dst.get(), dst.get() + header.DstLengthUsed);
    held.erase(held.begin(), held.begin() + header.SrcLengthUsed);
    // Nothing the stream could have converted is left behind.
    if (acmStreamSize(s.Handle, static_cast<std::uint32_t>(held.size()), room, acm::kStreamSizeSource) != acm::Ok ||
        room != 0)
        std::abort();
    return header.DstLengthUsed;
}

std::vector<std::uint8_t> Run(const TStream& s, std::span<const std::uint8_t> audio, std::size_t first,
                              std::size_t later)
{
    if (acmStreamReset(s.Handle, 0) != acm::Ok) std::abort();
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> held;
    std::size_t done = 0;
    for (std::size_t piece = first; done < audio.size(); piece = later) {
        const std::size_t n = std::min(piece, audio.size() - done);
        held.insert(held.end(), audio.begin() + static_cast<std::ptrdiff_t>(done),
                    audio.begin() + static_cast<std::ptrdiff_t>(done + n));
        done += n;
        Convert(s, held, false, out);
    }
    // What the stream still owes; a stream that never stops owing hangs
    // the converter's flush.
    for (int round = 0; Convert(s, held, true, out) > 0; ++round) {
        if (round == 1000) std::abort();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    static const TStreams streams{Open(Codings()), Open(RateChanges())};
    const bool rateChange = data[0] >= 0xFC;
    const TStream& s = rateChange ? streams.RateChanges[(data[0] - 0xFCu) % streams.RateChanges.size()]
                                  : streams.Codings[data[0] % streams.Codings.size()];
    const std::span<const std::uint8_t> audio(data + 3, size - 3);
    // At most 64 pieces: a long input cut into single bytes would cost as
    // much as thousands of short ones.
    const std::size_t least = audio.size() / 64;
    const std::size_t first = std::max<std::size_t>(data[1] * 8u + 1, least);
    const std::size_t later = std::max<std::size_t>(data[2] * 8u + 1, least);
    const std::vector<std::uint8_t> pieces = Run(s, audio, first, later);
    if (!rateChange && Run(s, audio, audio.size() + 1, 1) != pieces) std::abort();
    return 0;
}
