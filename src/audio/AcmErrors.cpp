/*
 * Maps codec-layer and device result codes to fixed English texts, and builds the messages
 * AcmCheck raises by putting an optional prefix line in front of that text.
 */
#include "audio/AcmErrors.h"

namespace qvr {

QString AcmErrorText(TMMResult code)
{
    // A code not listed falls to the default, which still names the number: code 99 gives "An
    // unexpected error has occurred (code #99)." Codes 34 and 514 share one text.
    switch (code) {
    case 2: return QStringLiteral("Bad device ID.");
    case 3: return QStringLiteral("Driver not enabled.");
    case 4: return QStringLiteral("Device already allocated.");
    case 5: return QStringLiteral("The specified handle is invalid.");
    case 6: return QStringLiteral("A suitable driver is not available to provide valid format selections.");
    case 7: return QStringLiteral("The system is unable to allocate resources.");
    case 8: return QStringLiteral("Function not supported.");
    case 10: return QStringLiteral("At least one flag is invalid.");
    case 11: return QStringLiteral("At least one parameter is invalid.");
    case 12: return QStringLiteral("Device handle in use.");
    case 32: return QStringLiteral("The selected audio format is not supported on this machine.");
    case 33: return QStringLiteral("Audio device is still playing.");
    case 34: return QStringLiteral("Cannot perform this action on a header that has not been prepared.");
    case 35: return QStringLiteral("Device is synchronous.");
    case 512: return QStringLiteral("The requested operation cannot be performed.");
    case 513: return QStringLiteral("The conversion stream is already in use.");
    case 514: return QStringLiteral("Cannot perform this action on a header that has not been prepared.");
    default: return QStringLiteral("An unexpected error has occurred (code #%1).").arg(code);
    }
}

QString AcmErrorMessage(TMMResult code, const QString& prefix)
{
    // An empty prefix gives the bare text, with no leading line break.
    if (prefix.isEmpty()) return AcmErrorText(code);
    // Example: the prefix "Error opening driver." and code 2 give those two lines joined by CR LF.
    return prefix + QStringLiteral("\r\n") + AcmErrorText(code);
}

}  // namespace qvr
