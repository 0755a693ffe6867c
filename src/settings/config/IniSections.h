#pragma once
// The sections of qvr.ini that several rooms read and write.

#include <QString>

namespace qvr {

inline const QString kIniModem = QStringLiteral("Modem");    // the modem profile
inline const QString kIniParams = QStringLiteral("Params");  // the program's settings

}  // namespace qvr
