#pragma once
// The two blocks a converter is set up with, kept as a setting: the store
// holds the recording converter's this way, and whoever converts sets its
// own converter up from them.

#include "profile/WaveFormatBlock.h"

namespace qvr {

class TConverterFormats {
public:
    TWaveFormatBlock& FormatIn() { return in_; }
    const TWaveFormatBlock& FormatIn() const { return in_; }
    void SetFormatIn(const TWaveFormatBlock& format) { in_.Assign(format); }
    TWaveFormatBlock& FormatOut() { return out_; }
    const TWaveFormatBlock& FormatOut() const { return out_; }
    void SetFormatOut(const TWaveFormatBlock& format) { out_.Assign(format); }

private:
    TWaveFormatBlock in_;
    TWaveFormatBlock out_;
};

}  // namespace qvr
