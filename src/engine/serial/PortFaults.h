#pragma once
// What a user is told when a port does not open: the cause and what to do.

#include "engine/serial/SerialErrors.h"

#include <QString>

namespace qvr {

// "<cause>: <remedy>" for a port that did not open with `reason` (the
// error's own text, which names the port and its device).
QString PortOpenFailureText(const QString& reason, TPortFault fault);

}  // namespace qvr
