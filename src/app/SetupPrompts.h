#pragma once
// The modem set-up's messages as the program's prompts: message boxes in
// the program, standard error where `qvr --setup-modem` installed its own.

#include "setup/SetupMessages.h"

namespace qvr {

class TSetupPrompts final : public TSetupMessages {
public:
    void Message(const QString& text) override;
    void Error(const QString& text) override;
};

}  // namespace qvr
