/*
 * Reads modems from a text file whose lines hold a name, a tab and a device node; SystemModemList
 * uses it when QVR_MODEM_LIST names a file, else TUdevModemList.
 */
#include "setup/InstalledModems.h"

#include "engine/serial/PortMap.h"
#include "profile/ProgramState.h"

#include <QFile>

namespace qvr {

std::vector<TInstalledModem> TFileModemList::Modems() const
{
    std::vector<TInstalledModem> modems;
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) return modems;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Lines without a tab are skipped; "Modem A\t/dev/ttyACM0" gives "Modem A" on "COM3" when
        // [Ports] maps that node to 3, else on the node itself.
        if (line.isEmpty() || tab < 0) continue;
        const QString node = line.mid(tab + 1).trimmed();
        const int com = ComNumberOfDevice(IniFile, node);
        modems.push_back({line.left(tab).trimmed(), com > 0 ? QStringLiteral("COM%1").arg(com) : node});
    }
    return modems;
}

std::unique_ptr<TInstalledModemList> SystemModemList()
{
    const QString file = qEnvironmentVariable("QVR_MODEM_LIST");
    if (!file.isEmpty()) return std::make_unique<TFileModemList>(file);
    return std::make_unique<TUdevModemList>();
}

}  // namespace qvr
