#pragma once
// TdeWaveFormat: the 128-byte format block (profile/WaveFormatBlock.h) with
// what the codec layer says of it: its readable description and the
// chooser. A block converts to it implicitly: it adds no data.

#include "platform/Errors.h"
#include "profile/WaveFormatBlock.h"

#include <QString>

namespace qvr {

class TdeWaveFormat : public TWaveFormatBlock {
public:
    TdeWaveFormat() = default;
    TdeWaveFormat(const TWaveFormatBlock& block) : TWaveFormatBlock(block) {}  // NOLINT: a block is a format

    // "<tag name>: <format text>" from the codec layer; empty when the layer
    // does not know the format.
    QString Description() const;

    // The codec layer's chooser, opened on this format: true and the block
    // replaced when the user confirmed, false when cancelled. Other chooser
    // failures raise EACMConversionError.
    bool ChooseFormat(const QString& title);
};

// The codec layer's description of `block`, as TdeWaveFormat::Description.
QString FormatDescription(const TWaveFormatBlock& block);

}  // namespace qvr
