// The IMA ADPCM coding kernel on 8 lanes (AVX2) or 16 lanes (AVX-512),
// chosen at run time; the same kernel text as the plain form.

#include "audio/codecs/ImaAdpcm.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__)

// GCC 12 warns about the deliberately undefined inputs inside its own
// AVX-512 intrinsics.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

namespace qvr::codec::ima {

// ---- AVX2 ------------------------------------------------------------
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {
namespace {

// AVX2 operation set: eight 32-bit lanes, with masks held as full vectors whose lanes are all ones
// or all zeros, as the compares produce them.
struct TAvx2 {
    using T = __m256i;
    using M = __m256i;
    struct Steps {};
    static constexpr int Lanes = 8;

    static T Set(int v) { return _mm256_set1_epi32(v); }
    static T Load(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::int32_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static T Add(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T MulLo(T a, T b) { return _mm256_mullo_epi32(a, b); }
    template <int N>
    static T Shr(T a) { return _mm256_srai_epi32(a, N); }
    static T Min(T a, T b) { return _mm256_min_epi32(a, b); }
    static T Max(T a, T b) { return _mm256_max_epi32(a, b); }
    static T Abs(T a) { return _mm256_abs_epi32(a); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static M Greater(T a, T b) { return _mm256_cmpgt_epi32(a, b); }
    // A lane becomes all ones when every bit of `bit` is set in it, which matches the scalar test
    // for the single-bit arguments.
    static M Bit(T a, int bit) { return _mm256_cmpeq_epi32(_mm256_and_si256(a, Set(bit)), Set(bit)); }
    // blendv chooses by each byte's top bit, which works because mask lanes are uniform; the
    // arguments are swapped so a is taken where m is set.
    static T Select(M m, T a, T b) { return _mm256_blendv_epi8(b, a, m); }
    // andnot clears b where m is set, so those lanes get a | 0 = a; SubUnless works the same way.
    static T OrUnless(M m, T a, T b) { return _mm256_or_si256(a, _mm256_andnot_si256(m, b)); }
    static T SubUnless(M m, T a, T b) { return _mm256_sub_epi32(a, _mm256_andnot_si256(m, b)); }
    // Gathers kStepSizes[index] for each lane at a scale of 4 bytes; index must be 0..88.
    static T Step(const Steps&, T index) { return _mm256_i32gather_epi32(kStepSizes.data(), index, 4); }
    static void StoreCodes(std::uint8_t* p, T code)
    {
        // Both packs saturate to unsigned and work within each 128-bit half, so bytes 0–3 of the
        // low half hold lanes 0–3 and those of the high half lanes 4–7; codes 0–15 pass unchanged.
        __m256i b = _mm256_packus_epi32(code, code);
        b = _mm256_packus_epi16(b, b);
        const int lo = _mm_cvtsi128_si32(_mm256_castsi256_si128(b));
        const int hi = _mm_cvtsi128_si32(_mm256_extracti128_si256(b, 1));
        __builtin_memcpy(p, &lo, 4);
        __builtin_memcpy(p + 4, &hi, 4);
    }
};

#include "audio/codecs/ImaAdpcmKernel.inc"

}  // namespace

void Encode(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes, std::int32_t* headerIndex)
{
    TImaKernel<TAvx2>::Encode(rows, rowCount, warm, lanes, codes, headerIndex);
}

}  // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// ---- AVX-512 ---------------------------------------------------------
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif

namespace avx512 {
namespace {

// AVX-512 operation set: sixteen lanes, with masks as 16-bit masks, one bit a lane.
struct TAvx512 {
    using T = __m512i;
    using M = __mmask16;
    static constexpr int Lanes = 16;

    // The 89 step sizes in six registers, looked up with two-register
    // permutes instead of a gather.
    struct Steps {
        __m512i Table[6];
        Steps()
        {
            // 96 entries fill six registers of 16; entries past 88 stay zero.
            alignas(64) std::int32_t padded[96] = {};
            std::copy(kStepSizes.begin(), kStepSizes.end(), padded);
            for (int i = 0; i < 6; ++i) Table[i] = _mm512_load_si512(padded + 16 * i);
        }
    };

    static T Set(int v) { return _mm512_set1_epi32(v); }
    static T Load(const std::int32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::int32_t* p, T v) { _mm512_storeu_si512(p, v); }
    static T Add(T a, T b) { return _mm512_add_epi32(a, b); }
    static T Sub(T a, T b) { return _mm512_sub_epi32(a, b); }
    static T MulLo(T a, T b) { return _mm512_mullo_epi32(a, b); }
    template <int N>
    static T Shr(T a) { return _mm512_srai_epi32(a, N); }
    static T Min(T a, T b) { return _mm512_min_epi32(a, b); }
    static T Max(T a, T b) { return _mm512_max_epi32(a, b); }
    static T Abs(T a) { return _mm512_abs_epi32(a); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static M Greater(T a, T b) { return _mm512_cmpgt_epi32_mask(a, b); }
    static M Bit(T a, int bit) { return _mm512_test_epi32_mask(a, Set(bit)); }
    static T Select(M m, T a, T b) { return _mm512_mask_blend_epi32(m, b, a); }
    // Lanes where m is clear get a | b, and the rest keep a; SubUnless works likewise.
    static T OrUnless(M m, T a, T b) { return _mm512_mask_or_epi32(a, static_cast<M>(~m), a, b); }
    static T SubUnless(M m, T a, T b) { return _mm512_mask_sub_epi32(a, static_cast<M>(~m), a, b); }
    static T Step(const Steps& s, T index)
    {
        // Each permute picks with the low five bits of index from the 32 entries of a register
        // pair, and the blends then choose the pair by index > 31 and > 63. E.g. index 70 has low
        // bits 6 and takes the high pair's entry padded[64 + 6], which is kStepSizes[70].
        const T low = _mm512_permutex2var_epi32(s.Table[0], index, s.Table[1]);
        const T middle = _mm512_permutex2var_epi32(s.Table[2], index, s.Table[3]);
        const T high = _mm512_permutex2var_epi32(s.Table[4], index, s.Table[5]);
        const T r = _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(index, Set(31)), low, middle);
        return _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(index, Set(63)), r, high);
    }
    // Each lane is cut down to its low byte, and all 16 bytes go out in one store.
    static void StoreCodes(std::uint8_t* p, T code) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm512_cvtepi32_epi8(code)); }
};

#include "audio/codecs/ImaAdpcmKernel.inc"

}  // namespace

// The same hand-off with the AVX-512 operations, reached only when Available() reports AVX-512.
void Encode(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes, std::int32_t* headerIndex)
{
    TImaKernel<TAvx512>::Encode(rows, rowCount, warm, lanes, codes, headerIndex);
}

}  // namespace avx512

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

enum class TVectorUnit { None, Avx2, Avx512 };

TVectorUnit Available()
{
    // The processor is probed only once; the static local is initialized on the first call.
    static const TVectorUnit unit = [] {
        __builtin_cpu_init();
        // AVX-512 implies AVX2 on every processor that has it.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2")) return TVectorUnit::Avx512;
        if (__builtin_cpu_supports("avx2")) return TVectorUnit::Avx2;
        return TVectorUnit::None;
    }();
    return unit;
}

}  // namespace

bool EncodeLanesAvx2(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes,
                     std::int32_t* headerIndex)
{
    // Also true on AVX-512 processors, because any result other than None includes AVX2.
    if (Available() == TVectorUnit::None) return false;
    avx2::Encode(rows, rowCount, warm, lanes, codes, headerIndex);
    return true;
}

bool EncodeLanesAvx512(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes,
                       std::int32_t* headerIndex)
{
    if (Available() != TVectorUnit::Avx512) return false;
    avx512::Encode(rows, rowCount, warm, lanes, codes, headerIndex);
    return true;
}

// Fastest and Plain fall to the default and are available on any processor, since the plain kernel
// needs no special instructions.
bool ImaKernelAvailable(TImaKernelChoice kernel)
{
    switch (kernel) {
    case TImaKernelChoice::Avx512: return Available() == TVectorUnit::Avx512;
    case TImaKernelChoice::Avx2: return Available() != TVectorUnit::None;
    default: return true;
    }
}

}  // namespace qvr::codec::ima

#else

namespace qvr::codec::ima {

// Builds other than x86-64 have no vector kernels, so EncodeLanes always falls back to the plain
// one.
bool EncodeLanesAvx2(const std::int32_t*, int, int, int, std::uint8_t*, std::int32_t*)
{
    return false;
}

bool EncodeLanesAvx512(const std::int32_t*, int, int, int, std::uint8_t*, std::int32_t*)
{
    return false;
}

bool ImaKernelAvailable(TImaKernelChoice kernel)
{
    return kernel == TImaKernelChoice::Fastest || kernel == TImaKernelChoice::Plain;
}

}  // namespace qvr::codec::ima

#endif
