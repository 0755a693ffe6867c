#pragma once
// Where the modem set-up's messages go: the program shows them in message
// boxes, `qvr --setup-modem` writes them to standard error. The texts are
// the set-up's own; what happens after each one is the set-up's too.

#include <QString>

namespace qvr {

class TSetupMessages {
public:
    virtual ~TSetupMessages() = default;

    // An information box.
    virtual void Message(const QString& text) = 0;
    // An error box.
    virtual void Error(const QString& text) = 0;
};

}  // namespace qvr
