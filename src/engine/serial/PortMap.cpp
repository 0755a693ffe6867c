/*
 * Maps COM numbers to device paths and back. A non-blank COMn key in the [Ports] section wins over
 * the built-in ranges, and the reverse lookup tries each number in turn through that same mapping.
 */
#include "engine/serial/PortMap.h"

#include "profile/ProgramState.h"
#include "settings/config/IniFile.h"
#include "settings/IniKeys.h"

#include <QFileInfo>

namespace qvr {

QString DefaultComPortDevice(int comNumber)
{
    // Each range counts from zero: COM3 is /dev/ttyACM2, COM6 is /dev/ttyUSB1 and COM12 is
    // /dev/ttyS3.
    if (comNumber >= 1 && comNumber <= 4) return QStringLiteral("/dev/ttyACM%1").arg(comNumber - 1);
    if (comNumber >= 5 && comNumber <= 8) return QStringLiteral("/dev/ttyUSB%1").arg(comNumber - 5);
    if (comNumber >= 9 && comNumber <= 16) return QStringLiteral("/dev/ttyS%1").arg(comNumber - 9);
    return {};
}

QString ComPortDevice(const TIniFile* ini, int comNumber)
{
    if (ini) {
        const QString mapped =
            ini->ReadString(ini::kPorts, ini::ports::kComPrefix + QString::number(comNumber), QString()).trimmed();
        // A key holding only blanks counts as absent, so the built-in device applies.
        if (!mapped.isEmpty()) return mapped;
    }
    return DefaultComPortDevice(comNumber);
}

QString ComPortDevice(int comNumber)
{
    return ComPortDevice(IniFile, comNumber);
}

int ComNumberOfDevice(const TIniFile* ini, const QString& devicePath)
{
    // Links such as /dev/serial/by-id/... resolve to the node they name.
    auto canonical = [](const QString& path) {
        const QString resolved = QFileInfo(path).canonicalFilePath();
        return resolved.isEmpty() ? path : resolved;
    };
    const QString wanted = canonical(devicePath);
    for (int n = 1; n <= MaxComNumber; ++n) {
        const QString device = ComPortDevice(ini, n);
        // Compares the raw text first, then the resolved paths; a path that does not resolve is
        // compared as written. The lowest matching number wins.
        if (device == devicePath || canonical(device) == wanted) return n;
    }
    return 0;
}

}  // namespace qvr
