#include "platform/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qvr {

TStartOptions ParseCommandLine(const QStringList& arguments)
{
    TStartOptions options;
    bool haveArgument = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--home") && i + 1 < arguments.size()) {
            options.Home = arguments[++i];
        } else if (a.startsWith(QLatin1String("--home="))) {
            options.Home = a.mid(7);
        } else if (a == QLatin1String("--setup-modem")) {
            options.SetupModem = true;
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                options.SetupPort = arguments[++i];
        } else if (a.startsWith(QLatin1String("--setup-modem="))) {
            options.SetupModem = true;
            options.SetupPort = a.mid(14);
        } else if (!haveArgument) {
            options.Argument1 = a;
            haveArgument = true;
        }
    }
    return options;
}

bool EnterAppDir(const QString& dir)
{
    return QDir().mkpath(dir) && QDir::setCurrent(dir);
}

QString FindDataFile(const QString& appDir, const QString& name)
{
    const QStringList places = {
        appDir,
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quorvel"),
        QStringLiteral(QVR_DATA_DIR),
    };
    for (const QString& place : places) {
        const QFileInfo f(place + QLatin1Char('/') + name);
        if (f.isFile()) return QDir::cleanPath(f.absoluteFilePath());
    }
    return QString();
}

}  // namespace qvr
