#pragma once
// While alive (and asked to), floating-point exceptions cannot trap: every
// exception is masked, rounding is to nearest, and the caller's
// environment, flags included, comes back afterwards. The environment
// belongs to the calling thread.

#include <cfenv>

namespace qvr {

class TFpuMask {
public:
    explicit TFpuMask(bool mask) : active_(mask)
    {
        if (!active_) return;
        std::feholdexcept(&saved_);  // saves, clears the flags, masks everything
        std::fesetround(FE_TONEAREST);
    }
    ~TFpuMask()
    {
        if (active_) std::fesetenv(&saved_);
    }
    TFpuMask(const TFpuMask&) = delete;
    TFpuMask& operator=(const TFpuMask&) = delete;

private:
    bool active_;
    std::fenv_t saved_{};
};

}  // namespace qvr
