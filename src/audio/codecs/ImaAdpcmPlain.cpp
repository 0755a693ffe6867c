// The IMA ADPCM coding kernel on one lane at a time: the form every
// processor runs, and the measure the vector forms are tested against.

#include "audio/codecs/ImaAdpcm.h"

#include <algorithm>
#include <cstdint>

namespace qvr::codec::ima {

namespace {

// Scalar operation set for the shared kernel template: T is one 32-bit value, M a bool and Lanes
// 1, so each call of the kernel handles a single lane.
struct TPlain {
    using T = std::int32_t;
    using M = bool;
    // Empty, because Step indexes kStepSizes directly.
    struct Steps {};
    static constexpr int Lanes = 1;

    static T Set(int v) { return v; }
    static T Load(const std::int32_t* p) { return *p; }
    static void Store(std::int32_t* p, T v) { *p = v; }
    static T Add(T a, T b) { return a + b; }
    static T Sub(T a, T b) { return a - b; }
    static T MulLo(T a, T b) { return a * b; }
    template <int N>
    static T Shr(T a) { return a >> N; }
    static T Min(T a, T b) { return std::min(a, b); }
    static T Max(T a, T b) { return std::max(a, b); }
    static T Abs(T a) { return a < 0 ? -a : a; }
    static T Or(T a, T b) { return a | b; }
    static M Greater(T a, T b) { return a > b; }
    static M Bit(T a, int bit) { return (a & bit) != 0; }
    static T Select(M m, T a, T b) { return m ? a : b; }
    // The Unless forms leave a unchanged where the mask holds and apply b elsewhere; the vector
    // sets give them the same meaning per lane.
    static T OrUnless(M m, T a, T b) { return m ? a : a | b; }
    static T SubUnless(M m, T a, T b) { return m ? a : a - b; }
    // index must lie in 0..88.
    static T Step(const Steps&, T index) { return kStepSizes[static_cast<std::size_t>(index)]; }
    static void StoreCodes(std::uint8_t* p, T code) { *p = static_cast<std::uint8_t>(code); }
};

#include "audio/codecs/ImaAdpcmKernel.inc"

}  // namespace

void EncodeLanesPlain(const std::int32_t* rows, int rowCount, int warm, int lanes, std::uint8_t* codes,
                      std::int32_t* headerIndex)
{
    // Lanes run one after another, each starting at its own column of rows, codes and headerIndex.
    for (int lane = 0; lane < lanes; ++lane)
        TImaKernel<TPlain>::Run<1>(rows + lane, rowCount, warm, codes + lane, headerIndex + lane);
}

}  // namespace qvr::codec::ima
