#include "settings/UnreadableConfig.h"

#include "platform/FileAside.h"
#include "settings/config/IniFile.h"

#include <QFileInfo>

namespace qvr {

QString SetAsideUnreadableConfig(TIniFile& ini, const QDateTime& now)
{
    const QString why = ini.Unreadable();
    if (why.isEmpty()) return QString();
    const QString path = QFileInfo(ini.FileName()).absoluteFilePath();
    const QString aside = MoveFileAside(path, now);
    ini.UpdateFile();
    const QString first = QStringLiteral("Unable to read %1: %2.").arg(path, why);
    if (aside.isEmpty())
        return first + QStringLiteral("\nIt could not be moved aside either; nothing will be written to it.");
    return first + QStringLiteral("\nIt is kept as %1; the settings start again from their defaults.").arg(aside);
}

}  // namespace qvr
