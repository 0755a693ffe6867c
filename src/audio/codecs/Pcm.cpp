/*
 * Converts interleaved 8- and 16-bit PCM between sample sizes and channel counts, and to and from
 * float. Each layout pair gets its own template instance, picked at run time through a function
 * pointer, so the inner loops carry no branches on layout. 8-bit samples are read into the 16-bit
 * scale and written back rounded, so the integer conversions all work in 16-bit values.
 */
#include "audio/codecs/Pcm.h"

#include <algorithm>

namespace qvr::codec {

namespace {

// Returns a value on the 16-bit scale for either size, so converters can mix sizes freely.
template <int Bits>
int ReadSample(const std::uint8_t* p)
{
    if constexpr (Bits == 8) {
        return U8ToS16(*p);
    } else {
        return LoadS16(p);
    }
}

template <int Bits>
void WriteSample(std::uint8_t* p, int v)
{
    if constexpr (Bits == 8) {
        *p = S16ToU8(v);
    } else {
        StoreS16(p, v);
    }
}

// Strides are fixed at compile time: 16-bit stereo input moves 4 bytes a frame, 8-bit mono output
// 1 byte.
template <int InBits, int InCh, int OutBits, int OutCh>
void ConvertFrames(const std::uint8_t* src, std::uint8_t* dst, std::size_t frames)
{
    constexpr int inStep = InBits / 8 * InCh;
    constexpr int outStep = OutBits / 8 * OutCh;
    constexpr int outSample = OutBits / 8;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* s = src + i * inStep;
        std::uint8_t* d = dst + i * outStep;
        if constexpr (InCh == OutCh) {
            WriteSample<OutBits>(d, ReadSample<InBits>(s));
            if constexpr (InCh == 2) WriteSample<OutBits>(d + outSample, ReadSample<InBits>(s + InBits / 8));
        } else if constexpr (InCh == 2) {
            // floor of the mean keeps the 16-bit range without overflow
            WriteSample<OutBits>(d, (ReadSample<InBits>(s) + ReadSample<InBits>(s + InBits / 8)) >> 1);
        } else {
            const int v = ReadSample<InBits>(s);
            WriteSample<OutBits>(d, v);
            WriteSample<OutBits>(d + outSample, v);
        }
    }
}

using TFrameConverter = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);

template <int InBits, int InCh>
TFrameConverter PickOut(TPcmLayout out)
{
    // Any Bits other than 8 selects 16 and any Channels other than 1 selects 2; PickConverter
    // treats the input side the same way.
    if (out.Bits == 8) {
        return out.Channels == 1 ? &ConvertFrames<InBits, InCh, 8, 1> : &ConvertFrames<InBits, InCh, 8, 2>;
    }
    return out.Channels == 1 ? &ConvertFrames<InBits, InCh, 16, 1> : &ConvertFrames<InBits, InCh, 16, 2>;
}

TFrameConverter PickConverter(TPcmLayout in, TPcmLayout out)
{
    if (in.Bits == 8) return in.Channels == 1 ? PickOut<8, 1>(out) : PickOut<8, 2>(out);
    return in.Channels == 1 ? PickOut<16, 1>(out) : PickOut<16, 2>(out);
}

}  // namespace

void ConvertPcmFrames(TPcmLayout in, const std::uint8_t* src, TPcmLayout out, std::uint8_t* dst,
                      std::size_t frames)
{
    // Equal layouts copy bytes unchanged and skip the per-sample loop.
    if (in == out) {
        std::memcpy(dst, src, frames * static_cast<std::size_t>(in.FrameBytes()));
        return;
    }
    PickConverter(in, out)(src, dst, frames);
}

namespace {

// Nearest integer of a float below 2^22 in magnitude, halves to even: adding
// and taking away 1.5 * 2^23 leaves no fraction. Plain arithmetic, so loops
// of it vectorise.
inline float Round(float v)
{
    constexpr float magic = 12582912.0f;
    return (v + magic) - magic;
}

// 8-bit samples are taken as their offset from 128 rather than through U8ToS16, which gives the
// same value once scaled.
template <int Bits, int InCh, int OutCh>
void ToFloat(const std::uint8_t* src, std::size_t frames, float* dst)
{
    // Full scale 1.0 for both sizes: 8-bit steps of 1/128, 16-bit of 1/32768.
    constexpr float scale = Bits == 8 ? 1.0f / 128.0f : 1.0f / 32768.0f;
    auto sample = [](const std::uint8_t* p) -> int {
        if constexpr (Bits == 8) {
            return *p - 128;
        } else {
            return LoadS16(p);
        }
    };
    constexpr int bytes = Bits / 8;
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* s = src + i * bytes * InCh;
        if constexpr (InCh == OutCh) {
            dst[i * OutCh] = static_cast<float>(sample(s)) * scale;
            if constexpr (OutCh == 2) dst[i * 2 + 1] = static_cast<float>(sample(s + bytes)) * scale;
        } else if constexpr (InCh == 2) {
            // Two to one: the sum times half the scale, so 16-bit values 16384 and 0 give 0.25.
            dst[i] = static_cast<float>(sample(s) + sample(s + bytes)) * (0.5f * scale);
        } else {
            dst[i * 2] = dst[i * 2 + 1] = static_cast<float>(sample(s)) * scale;
        }
    }
}

template <int Bits, int InCh, int OutCh>
void FromFloat(const float* src, std::size_t frames, std::uint8_t* dst)
{
    constexpr float scale = Bits == 8 ? 128.0f : 32768.0f;
    constexpr float top = scale - 1.0f;
    constexpr int bytes = Bits / 8;
    auto put = [&](std::uint8_t* p, float f) {
        // Rounded, then clamped to the size's range. A 16-bit 1.0 gives 32768 and is held at
        // 32767, while -1.0 gives -32768. An 8-bit 0.5 gives 64, stored as 192.
        const int v = static_cast<int>(std::clamp(Round(f * scale), -scale, top));
        if constexpr (Bits == 8) {
            *p = static_cast<std::uint8_t>(v + 128);
        } else {
            StoreS16(p, v);
        }
    };
    for (std::size_t i = 0; i < frames; ++i) {
        std::uint8_t* d = dst + i * bytes * OutCh;
        if constexpr (InCh == OutCh) {
            put(d, src[i * InCh]);
            if constexpr (OutCh == 2) put(d + bytes, src[i * 2 + 1]);
        } else if constexpr (InCh == 2) {
            put(d, (src[i * 2] + src[i * 2 + 1]) * 0.5f);
        } else {
            put(d, src[i]);
            put(d + bytes, src[i]);
        }
    }
}

template <template <int, int, int> class F, typename Fn>
Fn Pick(int bits, int a, int b)
{
    // Three flags make the index: 4 for 16-bit, 2 for two channels in, 1 for two out, so 16-bit
    // mono to stereo is 5. Any size other than 16 selects the 8-bit instances.
    const int key = (bits == 16 ? 4 : 0) + (a == 2 ? 2 : 0) + (b == 2 ? 1 : 0);
    switch (key) {
    case 0: return &F<8, 1, 1>::Run;
    case 1: return &F<8, 1, 2>::Run;
    case 2: return &F<8, 2, 1>::Run;
    case 3: return &F<8, 2, 2>::Run;
    case 4: return &F<16, 1, 1>::Run;
    case 5: return &F<16, 1, 2>::Run;
    case 6: return &F<16, 2, 1>::Run;
    default: return &F<16, 2, 2>::Run;
    }
}

// These wrappers give each ToFloat and FromFloat instance a static Run with one signature, so Pick
// can take its address through a template template parameter.
template <int Bits, int InCh, int OutCh>
struct TToFloat {
    static void Run(const std::uint8_t* src, std::size_t frames, float* dst) { ToFloat<Bits, InCh, OutCh>(src, frames, dst); }
};

template <int Bits, int InCh, int OutCh>
struct TFromFloat {
    static void Run(const float* src, std::size_t frames, std::uint8_t* dst) { FromFloat<Bits, InCh, OutCh>(src, frames, dst); }
};

}  // namespace

// channels is the channel count of the float side; in.Channels is that of the PCM side.
void PcmToFloat(TPcmLayout in, const std::uint8_t* src, std::size_t frames, int channels, float* dst)
{
    using TFn = void (*)(const std::uint8_t*, std::size_t, float*);
    Pick<TToFloat, TFn>(in.Bits, in.Channels, channels)(src, frames, dst);
}

void FloatToPcm(const float* src, std::size_t frames, int channels, TPcmLayout out, std::uint8_t* dst)
{
    using TFn = void (*)(const float*, std::size_t, std::uint8_t*);
    Pick<TFromFloat, TFn>(out.Bits, channels, out.Channels)(src, frames, dst);
}

void S16ToPcm(std::span<const std::int16_t> samples, int bits, std::uint8_t* dst)
{
    // 16-bit buffers are copied as they are; any other size is treated as 8-bit, one byte per
    // sample.
    if (bits == 16) {
        std::memcpy(dst, samples.data(), samples.size_bytes());
        return;
    }
    for (std::size_t i = 0; i < samples.size(); ++i) dst[i] = S16ToU8(samples[i]);
}

void PcmToS16(const std::uint8_t* src, int bits, std::span<std::int16_t> samples)
{
    if (bits == 16) {
        std::memcpy(samples.data(), src, samples.size_bytes());
        return;
    }
    // Each byte moves to the top of a 16-bit value: 200 becomes 18432.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = U8ToS16(src[i]);
}

}  // namespace qvr::codec
